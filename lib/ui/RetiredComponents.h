#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace vela::ui
{

/** Keeps components that were taken out of an interface alive until the current event has
    returned. A component may be running its own handler right now (a chip whose click led to
    its removal), so retire() takes it off its parent and hides it at once, and it is deleted on
    a later pass of the message loop. Each component's look and feel is cleared before it is
    deleted. Components still held when the holder is destroyed are deleted with it, so declare
    the holder after any look and feel its components use. Message thread. */
class RetiredComponents
{
public:
    RetiredComponents() = default;
    ~RetiredComponents();

    /** Takes @p component off its parent, hides it and deletes it after the current event;
        nothing happens for a null pointer. */
    void retire (std::unique_ptr<juce::Component> component);

    /** Retires every component of @p components and leaves the vector empty. */
    template <typename ComponentType>
    void retireAll (std::vector<std::unique_ptr<ComponentType>>& components)
    {
        for (auto& component : components)
            retire (std::move (component));
        components.clear();
    }

    /** How many components wait to be deleted. */
    std::size_t size() const noexcept { return held.size(); }

private:
    void deleteHeld();

    std::vector<std::unique_ptr<juce::Component>> held;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RetiredComponents)
    JUCE_DECLARE_NON_COPYABLE (RetiredComponents)
};

} // namespace vela::ui
