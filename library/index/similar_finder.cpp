#include "library/index/similar_finder.h"

#include "base/stand_in.h"

void SimilarFinder::Stop() {}

SimilarFinder& TheSimilarFinder() {
    static SimilarFinder finder;
    return finder;
}

int RunSimilarSelfTest(const std::wstring&) { return kStandInExitCode; }
int DumpSimilarGroups(const std::wstring&, const std::wstring&) { return kStandInExitCode; }
