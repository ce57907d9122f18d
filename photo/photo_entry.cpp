/*
 * Holds the single process-wide PhotoListOptions, created on first use.
 */
#include "photo/photo_entry.h"

PhotoListOptions& PhotoListSettings() {
    static PhotoListOptions options;
    return options;
}
