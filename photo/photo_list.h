// The viewer's photo list: filter and sort of the current list.
#pragma once

// 0 all, 1..5 at least that many stars, 6 not rejected, 7 only rejected, 8 favourites.
void SetListFilter(int filter);
// By last-write time, or by name.
void SetSortByTime(bool byTime);
