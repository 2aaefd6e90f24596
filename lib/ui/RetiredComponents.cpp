#include "ui/RetiredComponents.h"

namespace vela::ui
{

RetiredComponents::~RetiredComponents()
{
    deleteHeld();
}

void RetiredComponents::retire (std::unique_ptr<juce::Component> component)
{
    if (component == nullptr)
        return;

    if (auto* parent = component->getParentComponent())
        parent->removeChildComponent (component.get());

    component->setVisible (false);
    held.push_back (std::move (component));

    // One deletion pass serves every component retired before it runs.
    if (held.size() == 1)
        juce::MessageManager::callAsync (
            [holder = juce::WeakReference<RetiredComponents> (this)]
            {
                if (auto* retired = holder.get())
                    retired->deleteHeld();
            });
}

void RetiredComponents::deleteHeld()
{
    // Taken out first: a component's destructor may retire others, which then wait for a pass
    // of their own.
    auto batch = std::move (held);
    held.clear();

    for (auto& component : batch)
        component->setLookAndFeel (nullptr);
}

} // namespace vela::ui
