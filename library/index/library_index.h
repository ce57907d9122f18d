// The one index of the photos under the library folders.
#pragma once

class LibraryIndex {
public:
    // Sets the stop flag, wakes every thread and joins them.
    void Stop();
};

LibraryIndex& TheLibraryIndex();
