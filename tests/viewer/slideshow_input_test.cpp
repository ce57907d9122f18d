/*
 * Feeds window messages, with their wParam and lParam, to ClassifySlideshowMessage and checks the
 * SlideshowInput category it picks for each. The table covers mouse buttons and wheels, key downs
 * including system keys, key ups and characters, several system commands, messages that stop the
 * show, cursor requests, and the decoder and folder notifications.
 */
#include "viewer/slideshow_input.h"

#include <gtest/gtest.h>

#include "base/messages.h"

namespace {

TEST(SlideshowInput, EveryMouseAndKeyMessageIsTheSlideshows) {
    struct Case {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        SlideshowInput want;
    };
    // The parameters matter as well as the message: WM_SETCURSOR is SetCursor only with HTCLIENT
    // in lParam, and SC_MONITORPOWER is still swallowed with the value 2 ORed into wParam.
    const Case kCases[] = {
        {WM_RBUTTONDOWN, 0, 0, SlideshowInput::OnlyInput},
        {WM_RBUTTONUP, 0, 0, SlideshowInput::OnlyInput},
        {WM_CONTEXTMENU, 0, 0, SlideshowInput::OnlyInput},
        {WM_LBUTTONDBLCLK, 0, 0, SlideshowInput::OnlyInput},
        {WM_MOUSEWHEEL, 0, 0, SlideshowInput::OnlyInput},
        {WM_MOUSEHWHEEL, 0, 0, SlideshowInput::OnlyInput},
        {WM_XBUTTONUP, 0, 0, SlideshowInput::OnlyInput},
        {WM_KEYDOWN, VK_RIGHT, 0, SlideshowInput::Key},
        {WM_SYSKEYDOWN, VK_F4, 0, SlideshowInput::Key},  // Alt+F4 does not close the show
        {WM_KEYUP, VK_RIGHT, 0, SlideshowInput::Swallow},
        {WM_CHAR, L' ', 0, SlideshowInput::Swallow},
        {WM_SYSCOMMAND, SC_KEYMENU, 0, SlideshowInput::Swallow},
        {WM_SYSCOMMAND, SC_SCREENSAVE, 0, SlideshowInput::Swallow},
        {WM_SYSCOMMAND, SC_MONITORPOWER | 2, 0, SlideshowInput::Swallow},
        {WM_SYSCOMMAND, SC_MINIMIZE, 0, SlideshowInput::PassOn},
        {WM_CLOSE, 0, 0, SlideshowInput::StopAndPassOn},
        {WM_COPYDATA, 0, 0, SlideshowInput::StopAndPassOn},
        {WM_DROPFILES, 0, 0, SlideshowInput::StopAndPassOn},
        {WM_SETCURSOR, 0, HTCLIENT, SlideshowInput::SetCursor},
        {WM_SETCURSOR, 0, HTCAPTION, SlideshowInput::PassOn},
        {WM_TIMER, TIMER_FOLDER_REFRESH, 0, SlideshowInput::PassOn},  // the timer table holds it back
        {WM_TIMER, TIMER_SLIDESHOW, 0, SlideshowInput::PassOn},
        {WM_DECODED, 3, 0, SlideshowInput::Decoded},
        {WM_THUMB_READY, 3, 0, SlideshowInput::Decoded},
        {WM_FOLDER_CHANGED, 0, 0, SlideshowInput::FolderChanged},
        {WM_PAINT, 0, 0, SlideshowInput::PassOn},
        {WM_SIZE, 0, 0, SlideshowInput::PassOn},
    };
    // The message number is printed in hex so that a failure names its row.
    for (const Case& c : kCases)
        EXPECT_EQ(ClassifySlideshowMessage(c.msg, c.wParam, c.lParam), c.want) << "message 0x" << std::hex << c.msg;
}

}  // namespace
