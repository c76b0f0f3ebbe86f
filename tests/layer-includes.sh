#!/usr/bin/env bash
# Each layer includes only what lies below it: engine <- workspace <- ui <- app.
# The link catches a call upwards; this catches an include of a header that
# needs no link (an inline function, a class used by reference), and keeps the
# framework's windows out of the engine and the workspace.
# Usage: layer-includes.sh SOURCE_DIR
set -u
cd "$1" || exit 2
status=0

check() {
    local layer=$1 pattern=$2 why=$3
    local found
    found=$(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$layer" 2>/dev/null)
    if [ -n "$found" ]; then
        echo "$layer includes $why:"
        echo "$found"
        status=1
    fi
}

check engine    'workspace/|ui/|app/'                      'a layer above it'
check workspace 'ui/|app/'                                 'a layer above it'
check ui        'app/'                                     'a layer above it'
check engine    'juce_gui_basics|juce_gui_extra|juce_audio_utils' 'the framework'"'"'s windows'
# The workspace shows the selected track on the main component's knobs and
# buttons (juce_gui_basics), but opens no window: it asks through UserPrompts.
check workspace 'juce_gui_extra|juce_audio_utils' 'the framework'"'"'s windows'

windows='AlertWindow|NativeMessageBox|FileChooser|DialogWindow|DocumentWindow|ResizableWindow|TopLevelWindow|ThreadWithProgressWindow|CallOutBox|showMenu|showAt|runModalLoop|enterModalState|addToDesktop'
found=$(grep -rnwE --include='*.h' --include='*.cpp' --exclude='UserPrompts.h' "$windows" workspace \
           | grep -vE '^[^:]+:[0-9]+:[[:space:]]*(//|\*|/\*)|prompts[.]|UserPrompts::')
if [ -n "$found" ]; then
    echo "workspace opens a window of its own:"
    echo "$found"
    status=1
fi

exit $status
