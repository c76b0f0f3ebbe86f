#pragma once

#include "engine/model/Group.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FileBrowserGroupComponent;

/**
    The description of a drag of browser rows: the rows dragged (display
    positions, copied from the source table's selection when the drag began),
    the group that was current then (for a drag of tracks, their group), and
    the table that started the drag.

    The framework's drag holds it in a var and releases it when the drag
    ends; the group and the table are watched, not owned, and read as gone
    once deleted. Message thread only.
*/
class TarvolinDragDetails : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TarvolinDragDetails>;

    TarvolinDragDetails (const juce::SparseSet<int>& draggedRows, Group* currentGroup,
                         FileBrowserGroupComponent& sourceTable);

    /** The details a drag description holds, or nullptr when it holds none. */
    static TarvolinDragDetails* fromDescription (const juce::var& description);

    const juce::SparseSet<int> rows;
    const juce::WeakReference<Group> group;

    /** The table the drag started from; nullptr once it is deleted. */
    FileBrowserGroupComponent* getSource() const;

private:
    juce::Component::SafePointer<juce::Component> source;

    JUCE_DECLARE_NON_COPYABLE (TarvolinDragDetails)
};
