// Deleting photos to the Recycle Bin.
#pragma once

// Deletes the photo marks act on; withCompanions also its same-stem companions.
void DeleteCurrent(bool withCompanions);
