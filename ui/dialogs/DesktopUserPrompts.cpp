#include "DesktopUserPrompts.h"

#include "ui/controls/TarvolinCheckBox.h"
#include "ui/dialogs/JobProgressWindow.h"
#include "ui/dialogs/ModalStandIn.h"
#include "ui/look/TarvolinLookAndFeel_WindowsMenuBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <optional>
#include <thread>

#include <unistd.h>

namespace
{
    // Key::none falls through to a default KeyPress, which is not a valid key.
    juce::KeyPress toKeyPress (UserPrompts::Key key)
    {
        switch (key)
        {
            case UserPrompts::Key::returnKey:   return juce::KeyPress (juce::KeyPress::returnKey);
            case UserPrompts::Key::escapeKey:   return juce::KeyPress (juce::KeyPress::escapeKey);
            case UserPrompts::Key::none:        break;
        }

        return {};
    }

    /** The alert's own buttons (not its custom components), left to right. */
    std::vector<juce::TextButton*> getAlertButtons (juce::AlertWindow& alert)
    {
        // Only direct children that are text buttons are taken, so the check box added below never
        // appears here.
        std::vector<juce::TextButton*> buttons;

        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.push_back (button);

        // Sorting by x gives the on-screen order, so index i is paired with the question's button
        // i below.
        std::sort (buttons.begin(), buttons.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });
        return buttons;
    }

    // Recurses into sub-items. A separator ignores the item's other fields, and an item with
    // sub-items becomes a submenu, not a plain item.
    void addMenuItems (juce::PopupMenu& menu, const std::vector<UserPrompts::MenuItem>& items)
    {
        for (const auto& item : items)
        {
            if (item.separator)
            {
                menu.addSeparator();
            }
            else if (! item.subMenu.empty())
            {
                juce::PopupMenu subMenu;
                addMenuItems (subMenu, item.subMenu);
                menu.addSubMenu (item.text, subMenu, item.enabled, nullptr, item.ticked, item.id);
            }
            else
            {
                menu.addItem (item.id, item.text, item.enabled, item.ticked);
            }
        }
    }

    // Searches each absolute PATH folder for an executable file of that name. Empty and relative
    // entries are skipped, so the working folder is never searched.
    bool isOnSearchPath (const juce::String& program)
    {
        const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});

        for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
            if (folder.isNotEmpty() && juce::File::isAbsolutePath (folder))
                if (const auto file = juce::File (folder).getChildFile (program); file.existsAsFile() && ::access (file.getFullPathName().toRawUTF8(), X_OK) == 0)
                    return true;

        return false;
    }
}

//==============================================================================
UserPrompts::Answer DesktopUserPrompts::showQuestion (const Question& question)
{
    const auto& buttons = question.buttons;
    // Indices past the question's buttons give an empty text.
    const auto textOf = [&] (size_t index) { return index < buttons.size() ? buttons[index].text : juce::String(); };
    // At most three buttons go through the factory; a question with none asks it for zero.
    const auto fromFactory = std::min<size_t> (3, buttons.size());

    // The default look-and-feel's factory makes the alert, and the unique_ptr owns it for this
    // call.
    std::unique_ptr<juce::AlertWindow> alert (juce::LookAndFeel::getDefaultLookAndFeel()
                                                  .createAlertWindow (question.title, question.message,
                                                                      textOf (0), textOf (1), textOf (2),
                                                                      juce::MessageBoxIconType::NoIcon,
                                                                      (int) fromFactory, nullptr));

    // The program's questions follow the factory's results and keys; any
    // other result or key the question names is given to its button.
    const auto factoryButtons = getAlertButtons (*alert);

    // Limited by both counts, in case the factory made fewer buttons than it was asked for.
    for (size_t i = 0; i < std::min (fromFactory, factoryButtons.size()); ++i)
    {
        auto* button = factoryButtons[i];

        // A null command manager only changes the command id, which the alert passes to
        // exitModalState as the result.
        if (button->getCommandID() != buttons[i].result)
            button->setCommandToTrigger (nullptr, buttons[i].result, false);

        // Adds the question's key beside the factory's own keys, unless the button already answers
        // to it.
        if (const auto key = toKeyPress (buttons[i].key); ! button->isRegisteredForShortcut (key))
            button->addShortcut (key);
    }

    // Buttons past the third are added directly, with their own result and key.
    for (size_t i = fromFactory; i < buttons.size(); ++i)
        alert->addButton (buttons[i].text, buttons[i].result, toKeyPress (buttons[i].key));

    // The check box belongs to this function, not to the alert, so it must be detached before it
    // is deleted.
    std::unique_ptr<TarvolinCheckBox> checkBox;

    if (question.checkBoxText.isNotEmpty())
    {
        checkBox = std::make_unique<TarvolinCheckBox> (question.checkBoxText);
        checkBox->setSize (300, 30);
        alert->addCustomComponent (checkBox.get());
    }

    Answer answer;
    // Blocks until a button ends the modal state, and returns that button's command id.
    answer.result = alert->runModalLoop();

    if (checkBox != nullptr)
    {
        answer.ticked = checkBox->getToggleState();
        // The check box was the last custom component added, so removing the last one detaches it
        // before reset deletes it.
        alert->removeCustomComponent (alert->getNumCustomComponents() - 1);
        checkBox.reset();
    }

    return answer;
}

juce::Array<juce::File> DesktopUserPrompts::showFileChooser (const FileChoice& choice)
{
    using Browser = juce::FileBrowserComponent;

    // Every mode sets the flags; the framework's overwrite warning comes only with saving.
    int flags = 0;

    switch (choice.mode)
    {
        case FileChoice::Mode::openFiles:   flags = Browser::openMode | Browser::canSelectFiles; break;
        case FileChoice::Mode::openFolders: flags = Browser::openMode | Browser::canSelectDirectories; break;
        case FileChoice::Mode::saveFile:    flags = Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting; break;
    }

    // A save chooser picks one file, so the multiple flag is ignored for it.
    if (choice.multiple && choice.mode != FileChoice::Mode::saveFile)
        flags |= Browser::canSelectMultipleItems;

    juce::FileChooser chooser (choice.title, choice.initialLocation, choice.patterns);

    // The desktop's chooser is another process's window: the program's own
    // windows are held back meanwhile as under the framework's modal one.
    std::optional<ModalStandIn> standIn;

    if (juce::FileChooser::isPlatformDialogAvailable())
        standIn.emplace();

    // Blocks until the user is done. A cancelled chooser returns false, which gives an empty
    // array.
    const auto chosen = chooser.showDialog (flags, nullptr);

    return chosen ? chooser.getResults() : juce::Array<juce::File>();
}

JobOutcome DesktopUserPrompts::showJob (Job& job)
{
    // The window lives on this stack for the whole run, and runModally returns when the job has
    // ended.
    JobProgressWindow window (job);
    return window.runModally();
}

int DesktopUserPrompts::showPopupMenu (const std::vector<MenuItem>& items, int standardItemHeight)
{
    // Declared before the menu: the look must outlive every window of it.
    TarvolinLookAndFeel_WindowsMenuBar look;

    // The menu is given the look before any items are added.
    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);
    addMenuItems (menu, items);

    // Blocks until the menu closes and returns the chosen item's id, or 0 when it is dismissed.
    return menu.showMenu (juce::PopupMenu::Options().withStandardItemHeight (standardItemHeight));
}

int DesktopUserPrompts::showDialog (juce::Component& content, const juce::String& title, juce::Colour background)
{
    juce::DialogWindow::LaunchOptions options;
    // Not owned: the caller keeps the content, which must outlive the window.
    options.content.setNonOwned (&content);
    options.dialogTitle = title;
    options.dialogBackgroundColour = background;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;

    // The framework sizes the window around the content before it switches
    // to the native title bar, which then leaves the content the room of the
    // framework's own title bar and border: size it once more.
    const auto contentSize = content.getBounds();
    // The contentSize read above is taken before create() resizes the content.
    auto* window = options.create();
    window->setContentComponentSize (contentSize.getWidth(), contentSize.getHeight());
    // A null component centres the window on the screen.
    window->centreAroundComponent (nullptr, window->getWidth(), window->getHeight());

    // The window deletes itself once its modal state ends, so the pointer must not be used after
    // runModalLoop returns.
    window->enterModalState (true, nullptr, true);
    return window->runModalLoop();
}

bool DesktopUserPrompts::openWithSystem (const juce::String& pathOrAddress)
{
    // The framework's own openers hand the text to /bin/sh; a child process
    // with one argument never sees a shell.
    const juce::String opener ("xdg-open");

    // An empty argument, or no xdg-open on PATH, fails before any process starts.
    if (pathOrAddress.isEmpty() || ! isOnSearchPath (opener))
        return false;

    auto process = std::make_unique<juce::ChildProcess>();

    // The list form gives xdg-open the text as one argument. Stream flags of 0 leave the child's
    // output unread.
    if (! process->start (juce::StringArray { opener, pathOrAddress }, 0))
        return false;

    // Outside a desktop session xdg-open waits for the viewer to close.
    std::thread ([child = std::move (process)]
    {
        while (child->isRunning())
            juce::Thread::sleep (200);
    }).detach();

    return true;
}
