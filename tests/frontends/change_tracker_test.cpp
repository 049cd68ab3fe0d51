// The change tracker every front end draws from: after a fresh start all is
// changed, after that exactly what the machine changed, part by part.
#include "frontends/change_tracker.h"

#include <gtest/gtest.h>

#include <vector>

#include "frontends/scripted/scripted.h"
#include "pc/graphics/graphics.h"
#include "pc/machine/status_text.h"
#include "pc/machine/text_memory.h"
#include "pc/machine/vga.h"

namespace {

std::vector<int> ChangedCells(ChangeTracker& tracker) {
    std::vector<int> cells;
    TakeTextChanges(tracker, [&](int index) { cells.push_back(index); });
    return cells;
}

struct ChangeTrackerTest : testing::Test {
    ChangeTracker Tracker;
    void SetUp() override { ScriptedPowerOn(); }
};

}  // namespace

TEST_F(ChangeTrackerTest, TextCellsChangedAreTheOnesFound) {
    EXPECT_TRUE(TakeModeChange(Tracker));
    EXPECT_FALSE(TakeModeChange(Tracker));
    EXPECT_EQ(ChangedCells(Tracker).size(), static_cast<size_t>(TextColumns * TextRows)) << "nothing shown yet";
    EXPECT_TRUE(ChangedCells(Tracker).empty());

    TextMemory[(3 * TextColumns + 7) * 2] = 'A';                  // a character
    TextMemory[(24 * TextColumns + 79) * 2 + 1] ^= 0x80;          // an attribute, in the last cell
    TextMemory[(10 * TextColumns + 1) * 2] = TextMemory[(10 * TextColumns + 1) * 2];  // a store of the same
    EXPECT_EQ(ChangedCells(Tracker), (std::vector<int>{3 * TextColumns + 7, 24 * TextColumns + 79}));
    EXPECT_TRUE(ChangedCells(Tracker).empty());

    ForgetShown(Tracker);  // a cleared terminal
    EXPECT_EQ(ChangedCells(Tracker).size(), static_cast<size_t>(TextColumns * TextRows));
}

TEST_F(ChangeTrackerTest, ANewModeForgetsEverythingShown) {
    TakeModeChange(Tracker);
    ChangedCells(Tracker);
    TakeCursorChange(Tracker, CursorShown{true, 1, 2});
    TakeStatusChange(Tracker);
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_TRUE(TakeModeChange(Tracker));
    EXPECT_TRUE(TakeGraphicsChange(Tracker));
    EXPECT_TRUE(TakeStatusChange(Tracker));
    EXPECT_TRUE(TakeCursorChange(Tracker, CursorShown{true, 1, 2}));
    CloseGraph();
    EXPECT_TRUE(TakeModeChange(Tracker));
    EXPECT_EQ(ChangedCells(Tracker).size(), static_cast<size_t>(TextColumns * TextRows));
}

TEST_F(ChangeTrackerTest, CursorChangesGiveTheOneShownBefore) {
    CursorShown before;
    EXPECT_TRUE(TakeCursorChange(Tracker, CursorShown{}, &before)) << "none known yet";
    EXPECT_FALSE(TakeCursorChange(Tracker, CursorShown{}));
    EXPECT_TRUE(TakeCursorChange(Tracker, CursorShown{true, 4, 9}, &before));
    EXPECT_EQ(before, CursorShown{});
    EXPECT_TRUE(TakeCursorChange(Tracker, CursorShown{true, 4, 9, 14, 15}, &before)) << "another shape";
    EXPECT_EQ(before, (CursorShown{true, 4, 9}));
    EXPECT_TRUE(TakeCursorChange(Tracker, CursorShown{false, 4, 9, 14, 15})) << "the blink's off phase";
}

// A store to the planes or colour registers, another palette register,
// another outline: each makes the graphics screen changed once.
TEST_F(ChangeTrackerTest, GraphicsAndStatusChangesAreFoundOnce) {
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    TakeModeChange(Tracker);
    EXPECT_TRUE(TakeGraphicsChange(Tracker));
    EXPECT_FALSE(TakeGraphicsChange(Tracker));

    VideoStore(100, 0xFF);
    EXPECT_TRUE(TakeGraphicsChange(Tracker));
    EXPECT_FALSE(TakeGraphicsChange(Tracker));

    Vga.PaletteRegisters[3] ^= 0x3F;  // no store counted: the registers are compared
    EXPECT_TRUE(TakeGraphicsChange(Tracker));
    EXPECT_FALSE(TakeGraphicsChange(Tracker));

    Rectangle(10, 10, 40, 30);
    EXPECT_TRUE(TakeGraphicsChange(Tracker));
    EXPECT_FALSE(TakeGraphicsChange(Tracker));

    // The same rectangle named to fill the display, then at another scale:
    // each shows differently, with no store to the planes.
    uint32_t stores = Vga.ChangeCount;
    SetGraphicsFocus(10, 10, 40, 30);
    EXPECT_TRUE(TakeGraphicsChange(Tracker));
    SetGraphicsFocus(10, 10, 40, 30, 3);
    EXPECT_TRUE(TakeGraphicsChange(Tracker));
    EXPECT_FALSE(TakeGraphicsChange(Tracker));
    EXPECT_EQ(Vga.ChangeCount, stores);

    EXPECT_TRUE(TakeStatusChange(Tracker));
    EXPECT_FALSE(TakeStatusChange(Tracker));
    SetStatusText("frame 1 of 8");
    EXPECT_TRUE(TakeStatusChange(Tracker));
    EXPECT_FALSE(TakeStatusChange(Tracker));
    CloseGraph();
}
