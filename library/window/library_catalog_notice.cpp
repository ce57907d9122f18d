/*
 * Builds the notice shown while the catalog cannot be read, and paints it in one of two forms: the
 * centred empty-grid message, or a card at the bottom of the grid. CatalogUnreadableNotice joins a
 * title and a body with a line feed. PaintCatalogNotice splits the text at that feed again,
 * measures both parts in one text slot, sizes a card to fit them, and draws the title in a warm
 * tint and the body dimmed.
 */
#include "library/window/library_catalog_notice.h"

#include <algorithm>

#include "i18n/message_format.h"
#include "i18n/translate.h"
#include "library/window/library_metrics.h"
#include "photo/catalog.h"
#include "ui/draw.h"
#include "ui/text_formats.h"

namespace {

constexpr float kCardMaxWidth = 720;
constexpr float kPadding = 14;
constexpr int kTextSlot = 13;

}  // namespace

std::wstring CatalogUnreadableNotice(const std::wstring& catalogPath) {
    return TrF(L"读不出 {0}", catalogPath) + L"\n" + Tr(L"在它能读出来之前，收藏、相册和图库文件夹都保持原样，不会改动");
}

bool PaintCatalogNotice(float left, float width, float height, bool gridEmpty, float opacity) {
    if (!TheCatalog().readFailed) return false;
    const std::wstring text = CatalogUnreadableNotice(CatalogPath());
    if (gridEmpty) {
        DrawCenteredMessage(D2D1::RectF(left, Dp(kTopBarHeight), width, height), text, opacity);
        return true;
    }
    // Over the grid's bottom, where the footer leaves room below the last row.
    const float cardWidth = std::min(Dp(kCardMaxWidth), width - left - Dp(48));
    // When the area is too narrow to leave any text width, nothing is drawn, yet true still tells
    // the caller the notice is in force.
    if (cardWidth <= Dp(2 * kPadding)) return true;
    const float textWidth = cardWidth - Dp(2 * kPadding);
    const size_t feed = text.find(L'\n');
    const std::wstring title = text.substr(0, feed);
    // The split is at the first line feed, which CatalogUnreadableNotice puts right after the
    // title.
    const std::wstring body = text.substr(feed + 1);
    const float titleHeight = MeasureSlotTextHeight(title, kTextSlot, textWidth);
    const float bodyHeight = MeasureSlotTextHeight(body, kTextSlot, textWidth);
    // The height is the padding above and below plus the 4 DIP gap that separates the body from
    // the title.
    const float cardHeight = titleHeight + bodyHeight + Dp(2 * kPadding + 4);
    // The card is centred across the area and sits 16 DIP above its bottom edge.
    const float x0 = (left + width - cardWidth) / 2;
    const float y0 = height - Dp(16) - cardHeight;
    const D2D1_RECT_F card = D2D1::RectF(x0, y0, x0 + cardWidth, y0 + cardHeight);
    DrawPanel(card, Dp(8), opacity);
    const float tx = x0 + Dp(kPadding);
    const float ty = y0 + Dp(kPadding);
    DrawTextInRect(title, kTextSlot, D2D1::RectF(tx, ty, tx + textWidth, ty + titleHeight), opacity,
                   D2D1::ColorF(1.0f, 0.62f, 0.55f, 1.0f));
    DrawTextInRect(body, kTextSlot, D2D1::RectF(tx, ty + titleHeight + Dp(4), tx + textWidth, card.bottom), opacity,
                   D2D1::ColorF(1, 1, 1, 0.75f));
    return true;
}
