#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

/** Single-colour icons drawn from markup. Message thread. */
namespace vela::ui::icons
{
/** Builds an icon from @p markup with every "currentColor" replaced by @p ink's RGB (its
        alpha is dropped): a raster image when the bytes decode as one, else the parsed SVG when
        the text contains "<svg", else null (also for SVG that does not parse). */
std::unique_ptr<juce::Drawable> make (const char* markup, juce::Colour ink);

/** The same for data that may hold zero bytes (a raster image read from a file). */
std::unique_ptr<juce::Drawable> make (const void* data, std::size_t size, juce::Colour ink);
} // namespace vela::ui::icons
