// A photo file's look fingerprint: decoded small (an embedded preview may serve)
// and reduced by ComputeFeatureFromPixels. Safe on any thread with its own
// imaging factory.
#pragma once

#include <wincodec.h>

#include <string>

#include "library/index/sim_feature.h"

// The default fingerprint when the file cannot be read or decoded; a cloud
// placeholder is never opened, since reading it would start a download.
sim::Feature ComputeFeatureFromFile(IWICImagingFactory* factory, const std::wstring& path);
