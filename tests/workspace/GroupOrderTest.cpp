// Putting the open groups in a new order (the groups table's drag): the
// current group stays current and on the transport.
#include "support/WorkspaceTestBench.h"

#include <gtest/gtest.h>

namespace
{
TEST (GroupOrder, ANewOrderKeepsTheCurrentGroupCurrentAndPlaying)
{
    WorkspaceTestBench bench;
    auto& workspace = bench.makeWorkspace();
    const juce::StringArray names { "A", "B", "C", "D" };

    // Group k holds 1000 x (k + 1) samples: the transport's length names it.
    for (int k = 0; k < names.size(); ++k)
        ASSERT_NE (workspace.openGroup (bench.writeGroupFile (names[k] + ".vrk", { { names[k], 1000 * (k + 1) } },
                                                              {}, names[k]).getFullPathName()), nullptr);

    const auto order = [&workspace]
    {
        juce::StringArray shown;

        for (int i = 0; i < workspace.getNumGroups(); ++i)
            shown.add (workspace.getGroup (i)->getName());

        return shown;
    };

    workspace.setCurrentGroup (1);
    bench.takeBroadcast();
    bench.transport.setPosition (0.01);

    ASSERT_TRUE (workspace.reorderGroups ({ 3, 0, 2, 1 }));
    EXPECT_EQ (order(), juce::StringArray ({ "D", "A", "C", "B" }));
    EXPECT_EQ (workspace.getCurrentGroupIndex(), 3);
    EXPECT_EQ (workspace.getCurrentGroup()->getName(), "B");
    EXPECT_EQ (bench.transport.getTotalLength(), 2000) << "B still plays";
    EXPECT_GT (bench.transport.getNextReadPosition(), 0) << "from where it was";
    EXPECT_TRUE (bench.takeBroadcast());

    // Anything but each present index once changes nothing.
    for (const auto& wrong : { std::vector<int> { 0, 1, 2 }, std::vector<int> { 0, 1, 2, 2 },
                               std::vector<int> { 0, 1, 2, 4 }, std::vector<int> { -1, 0, 1, 2 } })
    {
        EXPECT_FALSE (workspace.reorderGroups (wrong));
        EXPECT_EQ (order(), juce::StringArray ({ "D", "A", "C", "B" }));
        EXPECT_EQ (workspace.getCurrentGroupIndex(), 3);
        EXPECT_FALSE (bench.takeBroadcast());
    }

    // Without a current group none becomes current.
    workspace.setCurrentGroup (-1);
    ASSERT_TRUE (workspace.reorderGroups ({ 1, 0, 2, 3 }));
    EXPECT_EQ (workspace.getCurrentGroupIndex(), -1);
    EXPECT_EQ (bench.transport.getTotalLength(), 0);
}
}
