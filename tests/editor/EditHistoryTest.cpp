#include "editor/EditHistory.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quorvel::editor {
namespace {

Text Numbered(int n) {
    return "text " + std::to_string(n);
}

// Seeds with "" and appends texts "text 1" to "text count", caret n for entry n.
void AppendNumbered(EditHistory& history, int count) {
    for (int n = 1; n <= count; ++n) {
        history.Append(Numbered(n), n);
    }
}

TEST(EditHistory, StartsWithOneEmptyEntryAtPositionZeroNotRecording) {
    EditHistory history;
    history.Append("stale", 5);
    history.InitHistory();

    EXPECT_EQ(history.Count(), 1);
    EXPECT_EQ(history.Position(), 0);
    EXPECT_FALSE(history.IsRecording());
    EXPECT_EQ(history.Entry(1).text, "");
    EXPECT_EQ(history.Entry(1).caret, 0);
    EXPECT_FALSE(history.StepBack().has_value());
}

TEST(EditHistory, ThreeEditsStepBackToTheSeedAndNoFurther) {
    EditHistory history;
    history.SeedHistory("seed");
    EXPECT_EQ(history.Position(), 1);
    EXPECT_TRUE(history.IsRecording());
    history.Append("seeda", 5);
    history.Append("seedab", 6);
    history.Append("seedabc", 7);
    EXPECT_EQ(history.Count(), 4);
    EXPECT_EQ(history.Position(), 4);

    const std::vector<std::pair<Text, int>> expected{{"seedab", 6}, {"seeda", 5}, {"seed", 0}};
    for (const auto& [text, caret] : expected) {
        const std::optional<HistoryEntry> entry = history.StepBack();
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->text, text);
        EXPECT_EQ(entry->caret, caret);
    }
    EXPECT_EQ(history.Position(), 1);
    EXPECT_FALSE(history.StepBack().has_value());
    EXPECT_EQ(history.Position(), 1);
}

TEST(EditHistory, StepForwardRightAfterAnAppendDoesNothing) {
    EditHistory history;
    history.SeedHistory("a");
    history.Append("ab", 2);
    EXPECT_FALSE(history.StepForward().has_value());
    EXPECT_EQ(history.Position(), 2);
}

TEST(EditHistory, StepForwardRetracesTheStepsBack) {
    EditHistory history;
    history.SeedHistory("");
    AppendNumbered(history, 3);
    history.StepBack();
    history.StepBack();
    const std::optional<HistoryEntry> entry = history.StepForward();
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->text, Numbered(2));
    EXPECT_EQ(entry->caret, 2);
    EXPECT_EQ(history.Position(), 3);
}

TEST(EditHistory, TheHundredAndFirstEntryRemovesTheTwentyOldest) {
    EditHistory history;
    history.SeedHistory("seed");
    AppendNumbered(history, 99);
    EXPECT_EQ(history.Count(), 100);
    EXPECT_EQ(history.Position(), 100);

    history.Append(Numbered(100), 100);
    EXPECT_EQ(history.Count(), 81);
    EXPECT_EQ(history.Position(), 81);
    // The seed and texts 1 to 19 are gone; entry 1 is now text 20.
    EXPECT_EQ(history.Entry(1).text, Numbered(20));
    EXPECT_EQ(history.Entry(81).text, Numbered(100));

    int steps = 0;
    std::optional<HistoryEntry> last;
    while (auto entry = history.StepBack()) {
        last = entry;
        ++steps;
    }
    EXPECT_EQ(steps, 80);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->text, Numbered(20));
    EXPECT_EQ(last->caret, 20);
}

TEST(EditHistory, AnAppendAfterSteppingBackGoesToTheEnd) {
    EditHistory history;
    history.SeedHistory("a");
    history.Append("ab", 2);
    history.Append("abc", 3);
    history.Append("abcd", 4);
    history.StepBack();
    history.StepBack();
    ASSERT_EQ(history.Position(), 2);

    history.Append("abX", 3);
    EXPECT_EQ(history.Count(), 5);
    EXPECT_EQ(history.Position(), 5);
    // The entries stepped over stay: the next step back brings the text before the first one.
    const std::optional<HistoryEntry> entry = history.StepBack();
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->text, "abcd");
    EXPECT_EQ(entry->caret, 4);
}

// A label shown after another: its entry is the limit of a step back, while a step forward
// still retraces what was stepped back over.
TEST(EditHistory, StepBackStopsAtTheTextShownLast) {
    EditHistory history;
    history.SeedHistory("label a");
    history.Append("label a!", 8);
    history.Append("label b", 0); // the next label is shown
    history.MarkShownText();
    history.Append("label b?", 8);

    ASSERT_EQ(history.StepBack()->text, "label b");
    EXPECT_FALSE(history.StepBack().has_value());
    EXPECT_EQ(history.Position(), 3);
    EXPECT_EQ(history.StepForward()->text, "label b?");
}

// The trim moves the limit with the entries; once the shown text's entry is trimmed away, the
// oldest remaining entry is the limit, as for an unmarked history.
TEST(EditHistory, TheLimitFollowsTheTrim) {
    EditHistory history;
    history.SeedHistory("");
    AppendNumbered(history, 49);
    history.MarkShownText(); // entry 50, "text 49"
    for (int n = 50; n <= 100; ++n) {
        history.Append(Numbered(n), n); // the last append trims: entry 50 becomes 30
    }
    ASSERT_EQ(history.Count(), 81);
    int steps = 0;
    std::optional<HistoryEntry> last;
    while (auto entry = history.StepBack()) {
        last = entry;
        ++steps;
    }
    EXPECT_EQ(steps, 51);
    EXPECT_EQ(last->text, Numbered(49));

    for (int n = 101; n <= 140; ++n) {
        history.Append(Numbered(n), n); // two more trims: the shown text's entry is gone
    }
    ASSERT_EQ(history.Count(), 81);
    steps = 0;
    while (history.StepBack()) {
        ++steps;
    }
    EXPECT_EQ(steps, 80);
}

TEST(EditHistory, AnUnchangedTextIsStillAnEntry) {
    EditHistory history;
    history.SeedHistory("same");
    history.Append("same", 0);
    history.Append("same", 2);
    EXPECT_EQ(history.Count(), 3);
    EXPECT_EQ(history.StepBack()->caret, 0);
    EXPECT_EQ(history.StepBack()->text, "same");
}

// A random edit of text: an insertion, a deletion, a replacement, a rewrite or nothing, with
// bytes of every value.
Text RandomEdit(const Text& text, std::mt19937& random) {
    const auto pick = [&](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound)(random);
    };
    const auto bytes = [&](std::size_t count) {
        Text result;
        for (std::size_t i = 0; i < count; ++i) {
            result.push_back(static_cast<char>(pick(255)));
        }
        return result;
    };
    Text result = text;
    const std::size_t at = pick(text.size());
    const std::size_t span = pick(text.size() - at);
    switch (pick(5)) {
    case 0:
        return result.insert(at, bytes(1 + pick(3)));
    case 1:
        return result.erase(at, span);
    case 2:
        return result.replace(at, span, bytes(pick(8)));
    case 3:
        return bytes(pick(64));
    case 4:
        // Repeats make common prefixes and suffixes overlap.
        return result.insert(at, result.substr(at, span));
    default:
        return result;
    }
}

// The history against a plain list of whole copies that follows the same rules.
TEST(EditHistory, EveryEntryMatchesAListOfWholeCopies) {
    std::mt19937 random(20240531);
    EditHistory history;
    history.SeedHistory("the seed");
    std::vector<HistoryEntry> copies{{"the seed", 0}};
    int position = 1;

    for (int step = 0; step < 3000; ++step) {
        const int action = std::uniform_int_distribution<int>(0, 9)(random);
        if (action < 6) {
            const Text text = RandomEdit(copies.back().text, random);
            const auto caret = static_cast<std::int32_t>(text.size() / 2);
            history.Append(text, caret);
            copies.push_back({text, caret});
            if (copies.size() > 100) {
                copies.erase(copies.begin(), copies.begin() + 20);
            }
            position = static_cast<int>(copies.size());
        } else {
            const bool back = action < 8;
            const std::optional<HistoryEntry> entry =
                back ? history.StepBack() : history.StepForward();
            const bool moves = back ? position > 1 : position < static_cast<int>(copies.size());
            ASSERT_EQ(entry.has_value(), moves) << "step " << step;
            if (moves) {
                position += back ? -1 : 1;
                const HistoryEntry& copy = copies[static_cast<std::size_t>(position - 1)];
                ASSERT_EQ(entry->text, copy.text) << "step " << step;
                ASSERT_EQ(entry->caret, copy.caret) << "step " << step;
            }
        }
        ASSERT_EQ(history.Count(), static_cast<int>(copies.size())) << "step " << step;
        ASSERT_EQ(history.Position(), position) << "step " << step;
        if (step % 97 == 0) {
            for (int k = 1; k <= history.Count(); ++k) {
                const HistoryEntry& copy = copies[static_cast<std::size_t>(k - 1)];
                ASSERT_EQ(history.Entry(k).text, copy.text) << "step " << step << " entry " << k;
                ASSERT_EQ(history.Entry(k).caret, copy.caret) << "step " << step << " entry " << k;
            }
        }
    }
}

// The same model through the calls that copy nothing: appends that take the caller's buffer (which
// the caller then scribbles over, as its next read would), steps that only move, entries read in
// place, and the caller's buffer lent and reclaimed around them.
TEST(EditHistory, TakingAppendsAndInPlaceReadsMatchAListOfWholeCopies) {
    std::mt19937 random(20261213);
    EditHistory history;
    history.SeedHistory("the seed");
    std::vector<HistoryEntry> copies{{"the seed", 0}};
    int position = 1;
    Text buffer;

    for (int step = 0; step < 3000; ++step) {
        const int action = std::uniform_int_distribution<int>(0, 9)(random);
        if (action < 6) {
            const Text text = RandomEdit(copies.back().text, random);
            const auto caret = static_cast<std::int32_t>(text.size() / 3);
            if (action % 2 == 0) {
                history.ReclaimBuffer(buffer);
                buffer = text;
                history.AppendTaking(buffer, caret);
                buffer.assign(buffer.capacity(), '#');
            } else {
                history.Append(text, caret);
            }
            copies.push_back({text, caret});
            if (copies.size() > 100) {
                copies.erase(copies.begin(), copies.begin() + 20);
            }
            position = static_cast<int>(copies.size());
        } else {
            const bool back = action < 8;
            const bool moved = back ? history.MoveBack() : history.MoveForward();
            const bool moves = back ? position > 1 : position < static_cast<int>(copies.size());
            ASSERT_EQ(moved, moves) << "step " << step;
            position += moves ? (back ? -1 : 1) : 0;
        }
        ASSERT_EQ(history.Count(), static_cast<int>(copies.size())) << "step " << step;
        ASSERT_EQ(history.Position(), position) << "step " << step;
        const HistoryEntry& copy = copies[static_cast<std::size_t>(position - 1)];
        if (step % 5 == 0) {
            history.ReclaimBuffer(buffer);
            buffer.assign(buffer.capacity(), '#');
        }
        history.LendBuffer(buffer);
        buffer.assign(buffer.capacity(), '#');
        ASSERT_EQ(history.EntryText(position), copy.text) << "step " << step;
        ASSERT_EQ(history.EntryCaret(position), copy.caret) << "step " << step;
        if (step % 97 == 0) {
            for (int k = 1; k <= history.Count(); ++k) {
                const HistoryEntry& entry = copies[static_cast<std::size_t>(k - 1)];
                ASSERT_EQ(history.EntryText(k), entry.text) << "step " << step << " entry " << k;
            }
        }
    }
    EXPECT_EQ(history.EntryText(0), "");
    EXPECT_EQ(history.EntryText(history.Count() + 1), "");
}

// A large text shown after a small one: the buffer handed back must still hold a text that size,
// or the first keystroke after the load faults a fresh one in.
TEST(EditHistory, TakingAppendLeavesRoomForTheNextReadOfTheSameSize) {
    EditHistory history;
    history.SeedHistory("a short label");
    Text buffer(1 << 20, 'x');
    history.AppendTaking(buffer, 0);
    EXPECT_GE(buffer.capacity(), std::size_t{1} << 20);
    EXPECT_EQ(history.EntryText(2), Text(1 << 20, 'x'));

    buffer.assign(1 << 20, 'y');
    history.AppendTaking(buffer, 0);
    EXPECT_GE(buffer.capacity(), std::size_t{1} << 20);
    EXPECT_EQ(history.EntryText(3), Text(1 << 20, 'y'));
    EXPECT_EQ(history.EntryText(2), Text(1 << 20, 'x'));
}

TEST(EditHistory, OneCharacterEditsOfALargeTextHoldAboutOneCopy) {
    constexpr std::size_t kMiB = 1024 * 1024;
    Text text(kMiB, 'x');
    for (std::size_t i = 0; i < text.size(); i += 61) {
        text[i] = '\n';
    }
    EditHistory history;
    history.SeedHistory(text);
    std::mt19937 random(7);
    for (int edit = 0; edit < 1000; ++edit) {
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
        if (edit % 2 == 0) {
            text.insert(at, 1, 'a');
        } else {
            text.erase(std::min(at, text.size() - 1), 1);
        }
        history.Append(text, static_cast<std::int32_t>(at));
    }
    EXPECT_LT(history.StoredBytes(), kMiB * 22 / 10);

    // Stepping back keeps one rebuilt copy besides the newest text, and no more.
    for (int step = 0; step < 50; ++step) {
        ASSERT_TRUE(history.StepBack().has_value());
    }
    for (int step = 0; step < 20; ++step) {
        ASSERT_TRUE(history.StepForward().has_value());
    }
    EXPECT_LT(history.StoredBytes(), kMiB * 22 / 10);
    EXPECT_EQ(history.Entry(history.Count()).text, text);
}

} // namespace
} // namespace quorvel::editor
