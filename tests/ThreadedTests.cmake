# The tests that run more than one thread at once, per test program: the
# ThreadSanitizer build (-DTARVOLIN_TSAN=ON) builds these programs alone
# (target tarvolin_threaded_tests) and registers only these tests, as gtest
# filter patterns. A test that starts a thread, drives a pool, runs a job in
# its progress window or plays through a device belongs here; one that times
# the work against a limit does not (the sanitizer slows it several times),
# nor a long analysis that only adds numbers to threads already covered.

# Playback and the read-ahead ring, the group's overview job, the workers of
# the kernels and the analysis with its writer thread.
set(TARVOLIN_THREADED_TESTS_tarvolin_engine_tests
    GroupPlaybackTest.*
    TarvolinBufferTest.*
    GroupTest.AGroupLeavesItsThreadPoolBeforeItGoes
    GroupTest.TheOverviewJobRendersOnItsPoolAndTheMessageThreadTakesTheResultIn
    ChunkWorkers.*
    Factorisation.SameResultsOnEveryRunAndForAnyThreadCount
    MelFrontEnd.SameResultsForAnyThreadCount
    LayerSynthesis.ResultsAreIdenticalForAnyThreadCount
    GroupAnalysis.CloseMicrophonesGetSixLayersAndTheGroupMovesOntoTheNewFile
    GroupAnalysis.CancelInEachStageRestoresOrderFlagsRecordsAndLeavesNoFile
    GroupAnalysis.RefusalsBeforeTheStartChangeNothing
    GroupAnalysis.SilentTrackKeepsItsSilenceInTheResidual
    GroupAnalysis.SamplesThatAreNotFiniteBecomeZero
    GroupAnalysis.TracksOfDifferentLengthsAndARemovedTrack)

# The save lock between two saves, the analysis job of the workspace, and
# the workspace with its overview pool and read-ahead thread, alone and in
# its flows (which take the overview job off its pool before they change a
# group).
set(TARVOLIN_THREADED_TESTS_tarvolin_workspace_tests
    GroupSavingJobsTest.TwoSavesNeverOverlap
    TarvolinProcess.*
    TarvolinWorkspaceTest.*
    OpeningGroupsTest.*
    DuplicatingTest.*
    AnalysingGroupsTest.*
    ImportingTracksTest.*
    SavingGroupsTest.*)

# The export, save, write, open and analysis jobs on their own thread while
# the progress window runs the message loop; the thread that waits for the
# system's opener.
set(TARVOLIN_THREADED_TESTS_tarvolin_ui_tests
    JobProgressWindowTest.*
    OpenGroupWindowTest.AnOpenAddsTheGroupOnceTheWindowHasClosed
    DesktopUserPromptsTest.AJobRunsInTheSkinnedProgressWindowAndCancelStopsIt
    DesktopUserPromptsOpening.ThePathIsXdgOpensOnlyArgumentAndNoShellSeesIt)

# The main component with its overview pool, its commands' flows and jobs,
# its knobs and drops, and the thread that waits for the system's opener;
# the analysis in its progress window with the waveform viewer painting; the
# hand-over between a first and a second start, whose listener and
# connections run threads of their own, and what such starts and signals
# ask while the flows' jobs run.
set(TARVOLIN_THREADED_TESTS_tarvolin_app_tests
    AnalysisWindow.*
    MainWindowTest.*
    MainComponentTest.*
    CommandHandlersTest.*
    FileDropTest.*
    HelpOnTheDesktopTest.*
    SingleInstance.*
    SecondStart.*
    OutsideRequestsTest.*
    ChooserOpenTest.*)

# Not the tests on a real JACK device (tarvolin_device_tests, the ui and
# app device tests and the end-to-end run): the framework's JACK device races on its channel masks
# in its first callbacks, and JACK ends its process thread with an
# asynchronous cancel. A cancel that lands while the sanitizer handles that
# race (holding its thread list) leaves the list locked, and closing the
# device then waits forever. The audio thread's side of playback runs here
# all the same, on a thread of its own in GroupPlaybackTest.

if(TARVOLIN_TSAN)
    add_custom_target(tarvolin_threaded_tests)
endif()

# gtest_discover_tests for a test program: every test, or under
# ThreadSanitizer only the program's threaded ones (none: not registered).
function(tarvolin_discover_tests program)
    if(NOT TARVOLIN_TSAN)
        gtest_discover_tests(${program} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${ARGN})
        return()
    endif()

    if(NOT DEFINED TARVOLIN_THREADED_TESTS_${program})
        return()
    endif()

    # The sanitizer runs the work several times slower: three times the
    # time-out, but no more than twenty minutes, which only a hang takes.
    set(arguments ${ARGN})
    list(FIND arguments TIMEOUT at)

    if(at GREATER -1)
        math(EXPR at "${at} + 1")
        list(GET arguments ${at} seconds)
        math(EXPR seconds "3 * ${seconds}")
        if(seconds GREATER 1200)
            set(seconds 1200)
        endif()
        list(REMOVE_AT arguments ${at})
        list(INSERT arguments ${at} ${seconds})
    endif()

    list(JOIN TARVOLIN_THREADED_TESTS_${program} ":" filter)
    add_dependencies(tarvolin_threaded_tests ${program})
    gtest_discover_tests(${program} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}" ${arguments})
endfunction()
