// The similar-photo finder: groups near-identical photos and picks a keeper.
#pragma once

#include <string>

class SimilarFinder {
public:
    // Sets the stop flag and joins the worker; safe when it never ran.
    void Stop();
};

SimilarFinder& TheSimilarFinder();

int RunSimilarSelfTest(const std::wstring& reportPath);
int DumpSimilarGroups(const std::wstring& folder, const std::wstring& outputFile);
