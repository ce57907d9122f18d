#include "photo/photo_list.h"

// Filtering and sorting the list are not built yet.
void SetListFilter(int) {}
void SetSortByTime(bool) {}
