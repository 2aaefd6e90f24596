/*
 * Shows the loaded preset in a bar: previous and next arrows around a name cell, a save button, a
 * favourite star, a modified marker, and an author or not-in-library line. It caches a library
 * search of up to kListLimit rows, keyed by the library revision, and step walks that list.
 * Loading goes through loadRow, which applies the state via the host and then setLoaded refreshes
 * the star, arrows and colours. An optional LookAndFeelMethods on the look and feel supplies frame
 * insets and frame drawing.
 */
#include "ui/presets/PresetBar.h"

#include "ui/Contrast.h"
#include "ui/Fonts.h"
#include "ui/Text.h"
#include "ui/presets/BasePalette.h"
#include "ui/presets/JuceFileSystem.h"

#include <cmath>

namespace vela::ui::presets
{

namespace
{
constexpr const char* kPreviousIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="m15 18-6-6 6-6"/></svg>)";
constexpr const char* kNextIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="m9 18 6-6-6-6"/></svg>)";
constexpr const char* kSaveIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<path d="M15.2 3a2 2 0 0 1 1.4.6l3.8 3.8a2 2 0 0 1 .6 1.4V19a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z"/>)"
    R"(<path d="M17 21v-7a1 1 0 0 0-1-1H8a1 1 0 0 0-1 1v7"/><path d="M7 3v4a1 1 0 0 0 1 1h7"/></svg>)";

constexpr float kIconPadding = 16.0f;
constexpr int kButtonWidth = 30;
constexpr int kTextMargin = 10;
constexpr float kNameFontHeight = 13.0f;
constexpr float kAuthorFontHeight = 11.0f;
/** The marker is larger than the name, so that the small glyph reads at the smallest window. */
constexpr float kMarkerFontHeight = 18.0f;
constexpr float kNameContrast = 7.0f;
constexpr float kPlaceholderAlpha = 0.6f;
constexpr float kHoverBrightness = 0.1f;
constexpr float kDisabledInk = 0.4f;
/** The outline star (not a favourite) is the text ink this far from the background. */
constexpr float kOffStarInk = 0.6f;
constexpr int kStarWidth = 26;
/** The marker's click area reaches this far beyond its glyph. */
constexpr int kMarkerSlack = 4;

// Maps each bar colour id to the base palette entry it falls back to; the background and any other
// id use entry 0.
int baseEntryOf (int id)
{
    switch (id)
    {
        case PresetBar::outlineColourId:
        case PresetBar::textColourId: return 4;
        case PresetBar::dividerColourId: return 9;
        case PresetBar::secondaryTextColourId: return 8;
        default: return 0;
    }
}
} // namespace

PresetBar::PresetBar (vela::db::PresetLibrary& library, PresetHost& host, PresetBarCopy copy)
    : presetLibrary (library),
      presetHost (host),
      text (std::move (copy)),
      previous ("Previous preset", kPreviousIcon, false, kIconPadding),
      next ("Next preset", kNextIcon, false, kIconPadding),
      save ("Save preset", kSaveIcon, false, kIconPadding)
{
    // The arrows step through the cached list; the star is added hidden, and updateStar shows it
    // only for a loaded library preset.
    previous.onClick = [this] { step (-1); };
    next.onClick = [this] { step (+1); };
    save.onClick = [this] { requestSave(); };
    star.onClick = [this] { toggleFavourite(); };

    for (auto* button : { &previous, &next, &save })
        addAndMakeVisible (*button);
    addChildComponent (star);
}

PresetBar::~PresetBar() = default;

void PresetBar::setLoaded (const vela::db::PresetRow& row)
{
    // Both flags are worked out again from the library and the host, since the row may lie outside
    // the cached list.
    loaded = row;
    loadedInLibrary = currentRowOfLoaded().has_value();
    modified = presetHost.differsFromLoaded();
    updateStar();
    updateArrows();
    repaint();
}

void PresetBar::clearLoaded()
{
    loaded.reset();
    loadedInLibrary = true;
    modified = false;
    updateStar();
    updateArrows();
    repaint();
}

void PresetBar::refreshIfNeeded()
{
    // The modified state is polled on each call and repaints only when it flips; the list below is
    // refetched only when no list exists yet or the library revision moved.
    if (const bool differs = loaded && presetHost.differsFromLoaded(); differs != modified)
    {
        modified = differs;
        repaint();
    }

    const auto revision = presetLibrary.revision();

    if (hasList && revision == listRevision)
        return;

    vela::db::PresetQuery query;
    query.limit = kListLimit;
    list = presetLibrary.search (query);
    listRevision = revision;
    hasList = true;

    // A rename, new author or new tags show at once.
    auto row = currentRowOfLoaded();
    // A loaded preset that the library no longer finds is marked missing; with nothing loaded the
    // flag stays true.
    loadedInLibrary = row.has_value() || ! loaded;

    if (row)
    {
        // Only path, name or author changes reach onLoadedPresetChanged; the fresh row replaces
        // loaded either way, so its other fields update silently.
        const bool changed = row->path != loaded->path || row->name != loaded->name || row->author != loaded->author;
        loaded = std::move (row);

        if (changed && onLoadedPresetChanged)
            onLoadedPresetChanged (*loaded);
    }

    updateStar();
    updateArrows();
    repaint();
}

void PresetBar::updateStar()
{
    const bool shown = loaded && loadedInLibrary;
    // The star's visibility changes the name layout, so resized() runs only when the visibility
    // flips.
    star.showFavourite (shown && presetLibrary.isFavourite (loaded->path));

    if (star.isVisible() != shown)
    {
        star.setVisible (shown);
        resized();
    }
}

void PresetBar::toggleFavourite()
{
    if (! loaded || ! loadedInLibrary)
        return;

    std::string error;
    // The flag is flipped from the library's current value; on failure the error text is dropped
    // and the star stays as it is.
    if (presetLibrary.setFavourite (loaded->path, ! presetLibrary.isFavourite (loaded->path), error))
        updateStar();
}

void PresetBar::revertToLoaded()
{
    if (! loaded)
        return;

    // Reverting reloads the preset from disk, replacing the host's unsaved changes; a preset no
    // longer found is left alone.
    if (auto row = currentRowOfLoaded())
        loadRow (*row);
}

std::optional<vela::db::PresetRow> PresetBar::currentRowOfLoaded()
{
    if (! loaded)
        return std::nullopt;

    // The lookup uses the path the library reports as current for the loaded one, searching the
    // cached list first and then querying the library directly.
    const auto path = presetLibrary.currentPathOf (loaded->path);

    for (const auto& row : list)
        if (row.path == path)
            return row;

    // Beyond the step list's limit, or gone.
    return presetLibrary.byPath (path);
}

void PresetBar::step (int delta)
{
    refreshIfNeeded();

    if (list.empty())
        return;

    std::size_t target = 0;

    // At index 0 a delta of -1 gives -1, so nothing happens. With the loaded preset not in the
    // list, next goes to the first row and previous to the last.
    if (const auto index = indexOfLoaded())
    {
        const auto wanted = static_cast<std::int64_t> (*index) + delta;
        if (wanted < 0 || wanted >= static_cast<std::int64_t> (list.size()))
            return; // stepping does not wrap around

        target = static_cast<std::size_t> (wanted);
    }
    else
    {
        target = delta > 0 ? 0 : list.size() - 1;
    }

    const auto row = list[target]; // a copy: the callbacks of the load may refetch the list
    loadRow (row);
}

void PresetBar::loadRow (const vela::db::PresetRow& row)
{
    // The file is read on the message thread: an index entry larger than any preset is not read.
    if (row.sizeBytes > static_cast<std::int64_t> (JuceFileSystem::kMaxFileBytes))
        return;

    const auto result = presetLibrary.load (row.path);

    if (! result.success)
        return; // the bar shows no error; nothing changes

    // The state is applied before setLoaded, so its differsFromLoaded check compares against the
    // state just loaded.
    presetHost.applyState (result.document.data);
    presetHost.presetLoaded (result.document.meta.name);
    setLoaded (row);

    if (onPresetLoaded)
        onPresetLoaded (row);
}

std::optional<std::size_t> PresetBar::indexOfLoaded() const
{
    const std::string& path = loaded ? loaded->path : std::string();

    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].path == path)
            return i;

    return std::nullopt;
}

void PresetBar::updateArrows()
{
    const auto index = indexOfLoaded();
    const auto count = list.size();
    // Without a list position, both arrows are on whenever the list has rows, since step then
    // jumps to an end; at index 2 of 3, only previous is on.
    previous.setEnabled (index ? *index >= 1 : count >= 1);
    next.setEnabled (index ? *index + 1 < count : count >= 1);
    repushWidgetColours();
}

void PresetBar::requestSave()
{
    if (onSaveRequested)
        onSaveRequested (loaded);
}

juce::Rectangle<int> PresetBar::cellArea() const
{
    // A look and feel without LookAndFeelMethods gives no insets, so the cell fills the bar.
    auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
    const auto insets = methods != nullptr ? methods->getPresetBarFrameInsets (const_cast<PresetBar&> (*this))
                                           : juce::BorderSize<int>();
    return { insets.getLeft(), insets.getTop(), getWidth() - insets.getLeftAndRight(), getHeight() - insets.getTopAndBottom() };
}

int PresetBar::nameCellWidth() const
{
    // The name cell gets what remains after three button widths: a 200-wide cell leaves 200 - 30 -
    // 60 = 110, and narrow bars clamp at 0.
    return juce::jmax (0, juce::jmax (0, cellArea().getWidth() - kButtonWidth) - 2 * kButtonWidth);
}

juce::Colour PresetBar::col (int id) const
{
    return resolvePaletteColour (*this, id, baseEntryOf (id));
}

void PresetBar::repushWidgetColours()
{
    const auto background = col (backgroundColourId);
    const auto ink = col (textColourId);
    // Both star inks are raised to at least kMinimumShapeContrast; the outline star starts
    // kOffStarInk of the way from background to ink.
    star.setInks (vela::ui::ensureContrast (ink, background, vela::ui::kMinimumShapeContrast),
                  vela::ui::ensureContrast (background.interpolatedWith (ink, kOffStarInk), background,
                                            vela::ui::kMinimumShapeContrast));

    for (auto* button : { &previous, &next, &save })
    {
        button->setColour (juce::TextButton::buttonColourId, background);
        // Icons are drawn opaque whatever the ink's alpha, so a disabled arrow gets its faded
        // ink as an opaque colour.
        button->setColour (juce::TextButton::textColourOffId,
                           button->isEnabled() ? ink : background.interpolatedWith (ink, kDisabledInk));
    }

    repaint();
}

void PresetBar::resized()
{
    const auto cell = cellArea();
    const int x = cell.getX(), y = cell.getY(), w = cell.getWidth(), h = cell.getHeight();
    // In a narrow cell the buttons shrink in the order previous, save, next; with w = 50, previous
    // gets 30, save 20 and next 0.
    const int p = juce::jmin (w, kButtonWidth);
    const int s = juce::jmin (w - p, kButtonWidth);
    const int n = juce::jmin (w - p - s, kButtonWidth);
    previous.setBounds (x, y, p, h);
    save.setBounds (x + w - s, y, s, h);
    next.setBounds (x + w - s - n, y, n, h);
    const auto names = nameCell();
    star.setBounds (names.withLeft (juce::jmax (names.getX(), names.getRight() - kStarWidth)));
}

juce::Rectangle<int> PresetBar::nameCell() const
{
    const auto cell = cellArea();
    return { cell.getX() + kButtonWidth, cell.getY(), nameCellWidth(), cell.getHeight() };
}

PresetBar::NameLayout PresetBar::nameLayout() const
{
    const auto cell = nameCell();
    const float textX = static_cast<float> (cell.getX() + kTextMargin);
    const int reserved = star.isVisible() ? kStarWidth : kTextMargin;
    const float textWidth = static_cast<float> (juce::jmax (0, cell.getWidth() - kTextMargin - reserved));
    const auto nameFont = vela::ui::fonts::body (kNameFontHeight, true);
    const auto authorFont = vela::ui::fonts::body (kAuthorFontHeight, false);

    const bool hasName = loaded && ! loaded->name.empty();
    const auto name = hasName ? textOf (loaded->name) : text.emptyLabel;
    const bool missing = hasName && ! loadedInLibrary;
    // The marker shows only for a modified preset still in the library; a missing preset shows the
    // not-in-library line in place of its author.
    const bool showMarker = hasName && modified && ! missing;
    const bool showSecondary = hasName && (missing || ! loaded->author.empty());

    NameLayout layout;
    layout.secondaryText = missing ? text.notInLibraryLabel : showSecondary ? "by " + textOf (loaded->author) : juce::String();

    const float spaceWidth = authorFont.getStringWidthFloat (" ");
    const float secondaryWidth = std::ceil (authorFont.getStringWidthFloat (layout.secondaryText));
    const auto markerFont = vela::ui::fonts::body (kMarkerFontHeight, true);
    const float markerWidth = showMarker ? std::ceil (markerFont.getStringWidthFloat (" " + text.modifiedMarker)) : 0.0f;
    // The name gets what is left after the marker and the secondary text with its space, but no
    // more than its own width; textWidth 200, marker 12, space 3 and author 60 leave 125.
    const float nameSpace = textWidth - markerWidth - (showSecondary ? spaceWidth + secondaryWidth : 0.0f);
    const float nameWidth = juce::jlimit (0.0f, textWidth, juce::jmin (std::ceil (nameFont.getStringWidthFloat (name)), nameSpace));

    const float y = static_cast<float> (cell.getY());
    const float h = static_cast<float> (cell.getHeight());
    // When the name fills the width, the marker shrinks to what remains, and the secondary text
    // gets only the leftover space, possibly none.
    const float shownMarker = juce::jmin (markerWidth, textWidth - nameWidth);
    layout.name = { textX, y, nameWidth, h };
    layout.marker = { textX + nameWidth, y, shownMarker, h };

    if (showSecondary)
    {
        const float used = nameWidth + shownMarker;
        const float gap = juce::jmin (spaceWidth, textWidth - used);
        layout.secondary = { textX + used + gap, y, juce::jmax (0.0f, textWidth - used - gap), h };
    }

    return layout;
}

juce::Rectangle<int> PresetBar::markerArea() const
{
    const auto marker = nameLayout().marker;

    if (marker.isEmpty())
        return {};

    const auto cell = nameCell();
    const int right = star.isVisible() ? star.getX() : cell.getRight();
    const auto glyph = marker.getSmallestIntegerContainer();
    // The click area spans the cell's height and reaches kMarkerSlack past the glyph, but never
    // into the star or past the name cell.
    return juce::Rectangle<int>::leftTopRightBottom (glyph.getX(), cell.getY(), juce::jmin (right, glyph.getRight() + kMarkerSlack),
                                                     cell.getBottom());
}

juce::String PresetBar::getTooltip()
{
    if (markerArea().contains (getMouseXYRelative()))
        return text.revertTooltip;

    return juce::SettableTooltipClient::getTooltip();
}

void PresetBar::paint (juce::Graphics& g)
{
    const auto cell = cellArea();
    const auto background = col (backgroundColourId);
    const auto names = nameCell();

    g.setColour (background);
    g.fillRect (cell);

    // The highlight follows the mouse, which is why every mouse move, enter and exit repaints.
    if (isMouseOver() && names.contains (getMouseXYRelative()))
    {
        g.setColour (background.brighter (kHoverBrightness));
        g.fillRect (names);
    }

    const auto layout = nameLayout();
    const bool hasName = loaded && ! loaded->name.empty();
    // The name ink is raised to a contrast of kNameContrast against the background; the empty
    // label uses that ink at reduced alpha, and so does the marker drawn after it.
    auto nameColour = vela::ui::ensureContrast (col (textColourId), background, kNameContrast);
    if (! hasName)
        nameColour = nameColour.withMultipliedAlpha (kPlaceholderAlpha);

    g.setColour (nameColour);
    g.setFont (vela::ui::fonts::body (kNameFontHeight, true));
    g.drawText (hasName ? textOf (loaded->name) : text.emptyLabel, layout.name, juce::Justification::centredLeft, true);

    if (! layout.marker.isEmpty())
    {
        g.setFont (vela::ui::fonts::body (kMarkerFontHeight, true));
        g.drawText (" " + text.modifiedMarker, layout.marker, juce::Justification::centredLeft, true);
    }

    if (layout.secondaryText.isNotEmpty())
    {
        g.setColour (col (secondaryTextColourId));
        g.setFont (vela::ui::fonts::body (kAuthorFontHeight, false));
        g.drawText (layout.secondaryText, layout.secondary, juce::Justification::centredLeft, true);
    }
}

void PresetBar::paintOverChildren (juce::Graphics& g)
{
    const auto cell = cellArea();
    const int nameWidth = nameCellWidth();

    g.setColour (col (dividerColourId));
    // One-pixel dividers sit at the right edges of previous, the name cell and next, painted over
    // the buttons.
    for (const int x :
         { cell.getX() + kButtonWidth, cell.getX() + kButtonWidth + nameWidth, cell.getX() + 2 * kButtonWidth + nameWidth })
        g.fillRect (x, cell.getY(), 1, cell.getHeight());

    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
    {
        methods->drawPresetBarFrame (g, *this, cell);
    }
    else
    {
        g.setColour (col (outlineColourId));
        g.drawRect (cell, 1);
    }
}

void PresetBar::mouseDown (const juce::MouseEvent& event)
{
    // Only clicks on the bar itself count, not those from its buttons; the marker is tested first
    // because it lies inside the name cell.
    if (event.originalComponent != this)
        return;

    if (markerArea().contains (event.getPosition()))
        revertToLoaded();
    else if (nameCell().contains (event.getPosition()) && onOpenBrowser)
        onOpenBrowser();
}

void PresetBar::mouseMove (const juce::MouseEvent&)
{
    repaint();
}
void PresetBar::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}
void PresetBar::mouseExit (const juce::MouseEvent&)
{
    repaint();
}
// Colour, parent and look-and-feel changes all repush the button and star colours, since these
// resolve through the bar's colours and its look and feel.
void PresetBar::colourChanged()
{
    repushWidgetColours();
}
void PresetBar::parentHierarchyChanged()
{
    repushWidgetColours();
}

void PresetBar::lookAndFeelChanged()
{
    repushWidgetColours();
    // A new look and feel may bring other frame insets, so the layout is redone.
    resized();
    repaint();
}

} // namespace vela::ui::presets
