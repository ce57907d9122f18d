/*
 * Builds the specs of a one-button notice card and of the about card with its version line, and
 * hands them to ShowCardDialog.
 */
#include "ui/about_card.h"

#include "i18n/message_format.h"
#include "resources/version.h"

CardDialogSpec MessageCardSpec(const std::wstring& title, const std::wstring& text) {
    CardDialogSpec dialog;
    dialog.title = title;
    dialog.body = text;
    // infoOnly hides Cancel and makes Esc confirm.
    dialog.infoOnly = true;
    return dialog;
}

CardDialogSpec AboutCardSpec() {
    // The program's name is never translated.
    return MessageCardSpec(L"Quillmere", TrF(L"版本 {0}", QE_VERSION_WTEXT));
}

void ShowMessageCard(const std::wstring& title, const std::wstring& text) {
    ShowCardDialog(MessageCardSpec(title, text));
}

void ShowAboutCard() { ShowCardDialog(AboutCardSpec()); }
