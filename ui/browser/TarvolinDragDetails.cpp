/*
 * Builds and reads back the description of a drag of browser rows. fromDescription yields nullptr
 * for a var that holds no object or an object of another type. getSource yields nullptr once the
 * source table is deleted.
 */
#include "TarvolinDragDetails.h"
#include "FileBrowserGroupComponent.h"

TarvolinDragDetails::TarvolinDragDetails (const juce::SparseSet<int>& draggedRows, Group* currentGroup,
                                          FileBrowserGroupComponent& sourceTable)
    : rows (draggedRows),
      group (currentGroup),
      source (&sourceTable)
{
}

TarvolinDragDetails* TarvolinDragDetails::fromDescription (const juce::var& description)
{
    return dynamic_cast<TarvolinDragDetails*> (description.getObject());
}

FileBrowserGroupComponent* TarvolinDragDetails::getSource() const
{
    return dynamic_cast<FileBrowserGroupComponent*> (source.getComponent());
}
