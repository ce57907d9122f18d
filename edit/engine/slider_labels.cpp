// The catalogue's labels through the translation tables. Kept apart from the
// tables themselves so that the text form links without the translations.
#include "i18n/translate.h"
#include "edit/engine/slider_catalogue.h"
#include "edit/engine/tone_params.h"

const wchar_t* SliderLabel(int slider) {
    const SliderSpec& entry = SliderSpecAt(slider);
    return TrCtx(entry.key, entry.label);
}

const wchar_t* SectionLabel(int section) { return Tr(SectionLabelText(section)); }

const wchar_t* FilterPresetLabel(int preset) { return TrCtx(L"filter", FilterPresetAt(preset).label); }
