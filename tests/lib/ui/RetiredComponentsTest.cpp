/*
 * Tests RetiredComponents, which takes ownership of components that must stop showing at once but
 * cannot be deleted yet, such as a button whose own click removes it. Retiring detaches and hides
 * a component straight away; deletion waits for a later message loop pass, and components still
 * held when the holder is destroyed go with it.
 */
#include "ComponentEvents.h"
#include "ui/RetiredComponents.h"

#include <gtest/gtest.h>

namespace
{
using vela::ui::RetiredComponents;

class RetiredComponentsTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component parent;
};

TEST_F (RetiredComponentsTest, AButtonRetiredByItsOwnClickLeavesAtOnceAndIsDeletedAfterTheClick)
{
    juce::LookAndFeel_V4 lookAndFeel; // outlives the buttons
    RetiredComponents retired;
    std::vector<std::unique_ptr<juce::TextButton>> buttons;

    for (int i = 0; i < 2; ++i)
    {
        buttons.push_back (std::make_unique<juce::TextButton> ("Chip"));
        buttons.back()->setLookAndFeel (&lookAndFeel);
        buttons.back()->setBounds (i * 50, 0, 40, 20);
        parent.addAndMakeVisible (*buttons.back());
    }

    juce::Component::SafePointer<juce::TextButton> clicked (buttons[0].get()), other (buttons[1].get());
    // The handler empties the vector holding the very button whose click is running, so an
    // immediate delete would free it mid-click.
    buttons[0]->onClick = [&] { retired.retireAll (buttons); };
    clickButton (*clicked);

    EXPECT_TRUE (buttons.empty());
    EXPECT_EQ (retired.size(), 2u);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
    for (auto* button : { clicked.getComponent(), other.getComponent() })
    {
        ASSERT_NE (button, nullptr) << "alive until the click has returned";
        EXPECT_FALSE (button->isVisible());
    }

    // A null retirement is ignored and leaves the count unchanged.
    retired.retire (nullptr); // nothing to hold
    EXPECT_EQ (retired.size(), 2u);

    // Only this pass of the message loop deletes both buttons and empties the holder.
    runPendingMessages();
    EXPECT_EQ (clicked.getComponent(), nullptr);
    EXPECT_EQ (other.getComponent(), nullptr);
    EXPECT_EQ (retired.size(), 0u);

    auto later = std::make_unique<juce::Component>(); // a later retirement gets a pass of its own
    juce::Component::SafePointer<juce::Component> laterPointer (later.get());
    retired.retire (std::move (later));
    runPendingMessages();
    EXPECT_EQ (laterPointer.getComponent(), nullptr);
}

TEST_F (RetiredComponentsTest, ComponentsStillHeldAreDeletedWithTheHolder)
{
    juce::Component::SafePointer<juce::Component> held;
    {
        RetiredComponents retired;
        auto child = std::make_unique<juce::Component>();
        held = child.get();
        parent.addAndMakeVisible (*child);
        retired.retire (std::move (child));
        ASSERT_NE (held.getComponent(), nullptr);
    }

    EXPECT_EQ (held.getComponent(), nullptr);
    runPendingMessages(); // the pass finds its holder gone
}
} // namespace
