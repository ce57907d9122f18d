/*
 * A process-wide table of quarter turns keyed by lower-cased path, read and written under one
 * mutex so any thread may call either function. Only nonzero turns are stored, so a missing entry
 * means upright.
 */
#include "photo/display_rotation.h"

#include <map>
#include <mutex>

#include "base/path.h"

namespace {

std::mutex g_mutex;
std::map<std::wstring, int> g_rotations;

}  // namespace

int DisplayRotationOf(const std::wstring& path) {
    std::wstring key = ToLowerPath(path);
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_rotations.find(key);
    return it == g_rotations.end() ? 0 : it->second;
}

void SetDisplayRotation(const std::wstring& path, int quarterTurns) {
    std::wstring key = ToLowerPath(path);
    // % keeps a negative operand's sign, hence the second pass: -5 gives -1, then 3; 6 gives 2.
    int turns = ((quarterTurns % 4) + 4) % 4;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (turns == 0) g_rotations.erase(key);
    else g_rotations[key] = turns;
}
