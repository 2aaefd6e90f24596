/*
 * Draws a placeholder over an empty text editor whatever its focus, then lets the base class paint
 * its outline on top.
 */
#include "ui/TextField.h"

namespace vela::ui
{

void TextField::setPlaceholder (const juce::String& text, juce::Colour colour)
{
    placeholder = text;
    placeholderColour = colour;
    repaint();
}

void TextField::paintOverChildren (juce::Graphics& g)
{
    if (isEmpty() && placeholder.isNotEmpty())
    {
        // The area starts at the editor's indents and drops the border's left and right widths, so
        // the placeholder sits where typed text would start; a field too small for it draws
        // nothing.
        const juce::Rectangle<int> area (getLeftIndent(), getTopIndent(),
                                         getWidth() - getBorder().getLeftAndRight() - getLeftIndent(),
                                         getHeight() - getTopIndent());
        if (! area.isEmpty())
        {
            g.setColour (placeholderColour);
            g.setFont (getFont());
            g.drawText (placeholder, area, getJustificationType(), true);
        }
    }

    juce::TextEditor::paintOverChildren (g);
}

} // namespace vela::ui
