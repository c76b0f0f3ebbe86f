/*
 * Feeds the command manager and the menu bar from the TarvolinCommands tables: the command IDs,
 * each command's name, description and default key, and each top-level menu's entries in table
 * order. Menus are built anew on each request, so the recent-files submenu shows the workspace as
 * it is at that moment.
 */
#include "app/TarvolinMainComponent.h"

#include "app/TarvolinCommands.h"

juce::ApplicationCommandTarget* TarvolinMainComponent::getNextCommandTarget()
{
    // Commands not handled here go to the nearest parent component that is a command target.
    return findFirstTargetParentComponent();
}

void TarvolinMainComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& command : TarvolinCommands::getAll())
        commands.add (command.id);
}

void TarvolinMainComponent::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    const auto* command = TarvolinCommands::find (commandID);

    if (command == nullptr)
        return;

    // Every command goes into the one shared category, with no flags set.
    result.setInfo (command->shortName, command->description, TarvolinCommands::category, 0);

    if (command->defaultKey.isValid())
        result.addDefaultKeypress (command->defaultKey.getKeyCode(), command->defaultKey.getModifiers());
}

//==============================================================================
juce::StringArray TarvolinMainComponent::getMenuBarNames()
{
    // No menu opens while the component is disabled.
    if (! isEnabled())
        return {};

    return TarvolinCommands::getMenuNames();
}

juce::PopupMenu TarvolinMainComponent::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    // Built before the loop so that its item count can enable or grey out the submenu entry.
    juce::PopupMenu recentFiles;
    workspace.fillRecentFilesMenu (recentFiles);

    juce::PopupMenu menu;

    for (const auto& entry : TarvolinCommands::getMenuEntries (topLevelMenuIndex))
    {
        switch (entry.kind)
        {
            case TarvolinCommands::MenuEntry::Kind::command:
                menu.addCommandItem (&commandManager, entry.id);
                break;

            case TarvolinCommands::MenuEntry::Kind::separator:
                menu.addSeparator();
                break;

            case TarvolinCommands::MenuEntry::Kind::recentFiles:
                menu.addSubMenu (TarvolinCommands::recentFilesMenuName, recentFiles, recentFiles.getNumItems() > 0);
                break;
        }
    }

    return menu;
}

void TarvolinMainComponent::menuItemSelected (int menuItemID, int)
{
    // IDs below the recent-files base are not recent-file entries, so they are ignored here.
    if (menuItemID < TarvolinWorkspace::recentFilesBaseId)
        return;

    workspace.openRecentGroup (menuItemID);
    // Asks the menu bar to rebuild its menus so the recent-files list is read again.
    menuItemsChanged();
}
