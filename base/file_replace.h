// Moving a freshly written file over the one it replaces.
#pragma once

#include <functional>
#include <string>

// MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH),
// tried again for a short while (about a third of a second in all) when the
// target is refused: a virus scanner, an indexer or a backup that has the file
// open for a moment makes the replace fail with access denied or a sharing
// violation, even when it shares the file for deletion. onRefused (when given)
// is called after each refused try, before the pause. On failure the last
// error stays the move's own.
bool MoveOverExisting(const std::wstring& from, const std::wstring& to,
                      const std::function<void()>& onRefused = nullptr);
