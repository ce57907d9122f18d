#include "library/index/library_index.h"

void LibraryIndex::Stop() {}

LibraryIndex& TheLibraryIndex() {
    static LibraryIndex index;
    return index;
}
