/*
 * Tests time-controlled objects arranged in a tree: a TimeSystem scales each frame's delta by its
 * speed and passes it to the children in its slot table, and a TimerSequence ticks each child only
 * inside that child's time window. Probe appends every OnTime call to a shared Call log and can
 * run an action during its tick, so each test compares the log with an expected list of (name,
 * total, delta). The TimeSystemTest fixture owns its probes and unregisters each one from mTime
 * before deleting it, because a destroyed time system deletes the heap children it still holds.
 * Other tests cover removal, which nulls a slot until the next tick compacts the table,
 * registration in the global root, class-record kinds and TimerSequence window arithmetic.
 */
#include "framework/GlobalTime.h"
#include "framework/TimeSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// One logged tick: the receiver's name and the total and delta it was given. The defaulted
// equality lets whole logs be compared with EXPECT_EQ.
struct Call {
    std::string who;
    int32_t total;
    int32_t delta;
    bool operator==(Call const&) const = default;
};

// Prints a Call as who(total, delta), so gtest failure messages show readable log entries.
std::ostream& operator<<(std::ostream& os, Call const& c) {
    return os << c.who << "(" << c.total << ", " << c.delta << ")";
}

// A time-controlled object that logs its ticks and may act during one.
class Probe : public TimeControlled {
public:
    // The log is shared with the test and must outlive the probe. When destroyed is given, the
    // destructor sets it to true, so a test can see that an owner deleted the probe.
    Probe(std::string name, std::vector<Call>* log, bool* destroyed = nullptr)
        : mName(std::move(name)), mLog(log), mDestroyed(destroyed) {}
    ~Probe() override {
        if (mDestroyed != nullptr) {
            *mDestroyed = true;
        }
    }
    // The probe logs before it runs its action, so anything the action registers or removes shows
    // up after this probe's own entry.
    void OnTime(int32_t total, int32_t delta) override {
        mLog->push_back({mName, total, delta});
        if (mAction) {
            mAction();
        }
    }
    // An optional hook run inside OnTime. Tests use it to register or unregister children in the
    // middle of a pass, and clear it before the captured locals go out of scope.
    std::function<void()> mAction;

private:
    std::string mName;
    std::vector<Call>* mLog;
    bool* mDestroyed;
};

// A time system that also logs its own ticks.
class LoggedSystem : public TimeSystem {
public:
    // The system logs its own tick before the base call, so its entry comes before its children's
    // entries. The base call is the one that scales the delta and forwards it.
    LoggedSystem(std::string name, std::vector<Call>* log) : mName(std::move(name)), mLog(log) {}
    void OnTime(int32_t total, int32_t delta) override {
        mLog->push_back({mName, total, delta});
        TimeSystem::OnTime(total, delta);
    }

private:
    std::string mName;
    std::vector<Call>* mLog;
};

// Owns probes on behalf of a test; the time system owns the ones registered
// in it, so every probe is unregistered before the fixture deletes it.
class TimeSystemTest : public testing::Test {
protected:
    // mProbes owns the probe, not mTime. TearDown unregisters the probe before deleting it, so
    // mTime's destruction never deletes it a second time.
    Probe* Make(std::string const& name) {
        mProbes.push_back(new Probe(name, &mLog));
        return mProbes.back();
    }
    // UnRegister does nothing for an absent child, as RegistrationRules checks, so every probe can
    // be removed whatever its state.
    void TearDown() override {
        for (Probe* p : mProbes) {
            mTime.UnRegister(p);
            delete p;
        }
    }
    // Only the names from the log, for tests that check tick order but not times.
    std::vector<std::string> Order() const {
        std::vector<std::string> names;
        for (Call const& c : mLog) {
            names.push_back(c.who);
        }
        return names;
    }

    std::vector<Call> mLog;
    std::vector<Probe*> mProbes;
    // Destroyed after TearDown has removed and deleted every probe. At that point it holds only
    // children a test left in it, such as the nested system in NestedSystemsKeepTheirOwnTotals,
    // and it deletes those.
    TimeSystem mTime;
};

} // namespace

// The speed scales each frame's delta, carrying the fraction of a millisecond. A long frame
// (a stall, a debugger) at a speed other than 1 scales without wrapping: the clock never runs
// backwards.
TEST_F(TimeSystemTest, SpeedScalesDeltasAndCarriesTheFraction) {
    struct Case {
        float speed;
        int32_t frame;
        std::vector<int32_t> deltas;
    };
    // Each delta is the scaled frame plus the carried fraction, truncated. At 0.25 × 15 = 3.75 the
    // ticks give 3 (carry 0.75), 4 (4.5, carry 0.5), 4 (4.25), 4 (4.0) and 3. The large frames
    // check that products such as 1.5 × 65535 = 98302.5 or 0.25 × 1000000 keep their full value.
    Case const cases[] = {
        {1.0f, 15, {15, 15, 15}},      {0.5f, 15, {7, 8, 7, 8}},      {1.5f, 15, {22, 23, 22, 23}},
        {2.0f, 15, {30, 30}},          {-1.0f, 15, {-15, -15}},       {0.25f, 15, {3, 4, 4, 4, 3}},
        {0.5f, 40000, {20000, 20000}}, {0.5f, 32768, {16384, 16384}}, {2.0f, 100000, {200000}},
        {1.5f, 65535, {98302, 98303}}, {-0.5f, 40000, {-20000}},      {0.25f, 1000000, {250000}},
    };
    // Each case gets a fresh system and probe, so one case's carried fraction and total never
    // reach the next.
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " x " << c.frame);
        std::vector<Call> log;
        TimeSystem time;
        Probe probe("p", &log);
        time.Register(&probe);
        time.SetTimeFlowSpeed(VnFixed::FromFloat(c.speed));
        std::vector<Call> expected;
        int32_t total = 0;
        for (int32_t d : c.deltas) {
            // The first argument is 0 in every call. The expected totals are the running sum of
            // the delivered deltas.
            time.OnTime(0, c.frame);
            total += d;
            expected.push_back({"p", total, d});
        }
        EXPECT_EQ(log, expected);
        EXPECT_EQ(time.GetTotalTime(), total);
        // The probe is declared after the system and so is destroyed first. It must leave the
        // table, or the system's destructor would delete a stack object.
        time.UnRegister(&probe);
    }
}

TEST_F(TimeSystemTest, PausedOrSpeedZeroSendsNothingAndKeepsTheTotal) {
    mTime.Register(Make("p"));
    mTime.OnTime(0, 45);
    // One tick at speed 1 brings the total to 45 before pausing. Clearing the log means only the
    // later ticks are checked.
    mLog.clear();

    // Speed 0 counts as paused: the tick reaches no child and the total stays at 45.
    mTime.SetTimeFlowSpeed(VnFixed::FromFloat(0.0f));
    EXPECT_TRUE(mTime.IsPaused());
    mTime.OnTime(0, 15);
    EXPECT_TRUE(mLog.empty());
    EXPECT_EQ(mTime.GetTotalTime(), 45);

    mTime.SetTimeFlowSpeed(VnFixed::FromFloat(1.0f));
    EXPECT_FALSE(mTime.IsPaused());
    // Unlike speed 0, Stop both pauses the clock and resets its total to 0.
    mTime.Stop();
    EXPECT_TRUE(mTime.IsPaused());
    EXPECT_EQ(mTime.GetTotalTime(), 0);
    mTime.OnTime(0, 15);
    EXPECT_TRUE(mLog.empty());
    EXPECT_EQ(mTime.GetTotalTime(), 0);

    // Stop then Start: the clock runs again from 0.
    mTime.Start();
    // After Start, the first tick delivers total 15 and delta 15, so the clock counts from 0
    // again.
    mTime.OnTime(0, 15);
    EXPECT_EQ(mLog, (std::vector<Call>{{"p", 15, 15}}));
}

TEST_F(TimeSystemTest, PausedSystemStillCompactsItsTable) {
    Probe* p = Make("p");
    Probe* q = Make("q");
    mTime.Register(p);
    mTime.Register(q);
    mTime.Stop();
    // While the system is stopped, removal only nulls the slot, so the count stays 2. The next
    // tick compacts the table even though it sends no time.
    mTime.UnRegister(p);
    EXPECT_EQ(mTime.GetNbChildren(), 2);
    mTime.OnTime(0, 15);
    ASSERT_EQ(mTime.GetNbChildren(), 1);
    EXPECT_EQ(mTime.GetChild(0), q);
}

TEST_F(TimeSystemTest, ChildRegisteredDuringATickRunsInTheSamePassWithZeroDelta) {
    Probe* p = Make("p");
    Probe* q = Make("q");
    Probe* late = Make("late");
    mTime.Register(p);
    mTime.Register(q);
    p->mAction = [&] { mTime.Register(late); }; // a second time does nothing
    // In the first pass, late is appended after q and is still reached, with delta 0 and the
    // current total 15. In the second pass it gets the full 10.
    mTime.OnTime(0, 15);
    mTime.OnTime(0, 10);
    EXPECT_EQ(mLog, (std::vector<Call>{{"p", 15, 15},
                                       {"q", 15, 15},
                                       {"late", 15, 0},
                                       {"p", 25, 10},
                                       {"q", 25, 10},
                                       {"late", 25, 10}}));
}

TEST_F(TimeSystemTest, RemovalDuringATick) {
    Probe* p = Make("p");
    Probe* q = Make("q");
    Probe* r = Make("r");
    mTime.Register(p);
    mTime.Register(q);
    mTime.Register(r);
    // p removes itself and r, which has not been reached in this pass.
    p->mAction = [&] {
        mTime.UnRegister(p);
        mTime.UnRegister(r);
    };
    // The pass skips r because its slot was nulled before the loop reached it. Compaction at the
    // end of the tick drops the trailing hole at slot 2 and moves q into slot 0.
    mTime.OnTime(0, 15);
    EXPECT_EQ(mLog, (std::vector<Call>{{"p", 15, 15}, {"q", 15, 15}}));
    ASSERT_EQ(mTime.GetNbChildren(), 1);
    EXPECT_EQ(mTime.GetChild(0), q);
    mLog.clear();
    mTime.OnTime(0, 15);
    EXPECT_EQ(Order(), (std::vector<std::string>{"q"}));
}

TEST_F(TimeSystemTest, CompactionMovesTheLastChildIntoTheHole) {
    Probe* p = Make("P");
    Probe* q = Make("Q");
    Probe* r = Make("R");
    Probe* s = Make("S");
    for (Probe* x : {p, q, r, s}) {
        mTime.Register(x);
    }
    // Slot 1 is nulled but kept, so the count is still 4, and this tick walks P, R and S, skipping
    // the hole.
    mTime.UnRegister(q);
    EXPECT_EQ(mTime.GetNbChildren(), 4);
    EXPECT_EQ(mTime.GetChild(1), nullptr);
    mTime.OnTime(0, 15);
    EXPECT_EQ(Order(), (std::vector<std::string>{"P", "R", "S"}));
    // Compaction moved the last child, S, into the hole, so the next tick runs P, S, R.
    // Registration order is not kept.
    ASSERT_EQ(mTime.GetNbChildren(), 3);
    EXPECT_EQ(mTime.GetChild(0), p);
    EXPECT_EQ(mTime.GetChild(1), s);
    EXPECT_EQ(mTime.GetChild(2), r);
    mLog.clear();
    mTime.OnTime(0, 15);
    EXPECT_EQ(Order(), (std::vector<std::string>{"P", "S", "R"}));
}

// Large tables (found through an index) follow the same rules as small ones: random
// registrations, removals and ticks, some made from inside a tick, compared slot by slot with
// a plain model of the table.
TEST_F(TimeSystemTest, LargeTablesKeepTheRulesAndTheTickOrder) {
    // The fixed seed makes every run repeatable.
    std::mt19937 random(5);
    std::vector<Probe*> probes;
    std::map<TimeControlled*, std::string> names;
    for (int i = 0; i < 300; ++i) {
        probes.push_back(Make("p" + std::to_string(i)));
        names[probes.back()] = "p" + std::to_string(i);
    }
    std::vector<TimeControlled*> model; // the table as the rules describe it
    // Searches from the end, like the real table, which removes a child's last slot first.
    auto modelFind = [&](TimeControlled* c) {
        for (int i = static_cast<int>(model.size()) - 1; i >= 0; --i) {
            if (model[i] == c) {
                return i;
            }
        }
        return -1;
    };
    // Appends only when the child is absent, and never reuses a nulled slot.
    auto modelRegister = [&](TimeControlled* c) {
        if (modelFind(c) < 0) {
            model.push_back(c);
        }
    };
    // Nulls the slot instead of erasing it, so indexes match the real table until compaction.
    auto modelUnRegister = [&](TimeControlled* c) {
        const int i = modelFind(c);
        if (i >= 0) {
            model[i] = nullptr;
        }
    };
    // From the highest index down, a hole that is not the last entry takes the current last entry,
    // and the count shrinks. For example, [P _ R S] becomes [P S R].
    auto modelCompact = [&] {
        int count = static_cast<int>(model.size());
        for (int i = count - 1; i >= 0; --i) {
            if (model[i] == nullptr) {
                if (i != count - 1) {
                    model[i] = model[count - 1];
                }
                --count;
            }
        }
        model.resize(count);
    };
    // One probe acts inside its tick: it unregisters another one and registers a third.
    Probe* actor = probes[0];
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        for (int k = 0; k < 40; ++k) {
            // A random probe other than the actor is unregistered one time in three and registered
            // otherwise. After each step, IsRegistered must agree with the model.
            Probe* p = probes[random() % probes.size()];
            if (p == actor) {
                continue;
            }
            if (random() % 3 == 0) {
                mTime.UnRegister(p);
                modelUnRegister(p);
            } else {
                mTime.Register(p);
                modelRegister(p);
            }
            EXPECT_EQ(mTime.IsRegistered(p), modelFind(p) >= 0);
        }
        // Both are drawn from index 1 upward, so neither is the actor; they may be the same probe.
        Probe* leaving = probes[1 + random() % (probes.size() - 1)];
        Probe* coming = probes[1 + random() % (probes.size() - 1)];
        actor->mAction = [&] {
            mTime.UnRegister(leaving);
            mTime.Register(coming);
        };
        // The actor is absent after the previous round's compaction, so it is appended last. Any
        // child it registers is appended after it and reached in the same pass.
        mTime.Register(actor);
        modelRegister(actor);
        // Before the tick, the real table must match the model slot for slot, holes included.
        ASSERT_EQ(mTime.GetNbChildren(), static_cast<int32_t>(model.size()));
        for (int32_t i = 0; i < mTime.GetNbChildren(); ++i) {
            ASSERT_EQ(mTime.GetChild(i), model[i]) << i;
        }
        // The tick: the model's slots in order, the actor's changes applied when it runs
        // (a child it registers is reached in the same pass, one it removes is skipped).
        std::vector<std::string> expected;
        // Walks the model as the pass does: holes are skipped and the actor's changes are applied
        // at its turn. The loop re-reads size, so a child the actor appends is reached, and one it
        // nulls further ahead is skipped.
        for (size_t i = 0; i < model.size(); ++i) {
            if (model[i] == nullptr) {
                continue;
            }
            expected.push_back(names[model[i]]);
            if (model[i] == actor) {
                modelUnRegister(leaving);
                modelRegister(coming);
            }
        }
        mLog.clear();
        mTime.OnTime(0, 15);
        EXPECT_EQ(Order(), expected);
        // The tick compacts at its end, so the model is compacted too to stay in step.
        modelCompact();
        actor->mAction = nullptr;
        mTime.UnRegister(actor);
        modelUnRegister(actor);
        // Besides ticking every child with delta 0, this tick compacts away the actor's hole, so
        // the next round starts without it.
        mTime.OnTime(0, 0);
        modelCompact();
    }
}

// A large table that holds a child twice (as a package may list it): removal takes the last
// slot first, and the child stays registered until its other slot goes too.
TEST(TimeSystemTables, AChildHeldTwiceInALargeTableLeavesSlotBySlot) {
    // Makes Children reachable, so the test can add a second slot by hand without Register's
    // duplicate check.
    struct Direct : TimeSystem {
        using TimeSystem::Children;
    } time;
    std::vector<std::unique_ptr<TimeControlled>> children;
    // Forty children make the table the large kind the test is about.
    for (int i = 0; i < 40; ++i) {
        children.push_back(std::make_unique<TimeControlled>());
        time.Register(children.back().get());
    }
    TimeControlled* twice = children[5].get();
    time.Children().Add(twice); // slot 40
    EXPECT_TRUE(time.IsRegistered(twice));
    // The first removal nulls slot 40, the last one. The child stays registered through slot 5.
    time.UnRegister(twice);
    EXPECT_EQ(time.GetChild(40), nullptr);
    EXPECT_EQ(time.GetChild(5), twice);
    EXPECT_TRUE(time.IsRegistered(twice));
    time.UnRegister(twice);
    EXPECT_EQ(time.GetChild(5), nullptr);
    EXPECT_FALSE(time.IsRegistered(twice));
    // Registering again appends at slot 41, because the hole at 40 is not reused before
    // compaction.
    time.Register(twice);
    EXPECT_EQ(time.GetChild(41), twice);
    // UnRegisterAll and a compacting tick empty the table. time is declared before children and so
    // is destroyed after them, and by then it must hold no pointer to a freed child.
    time.UnRegisterAll();
    time.OnTime(0, 15);
    EXPECT_EQ(time.GetNbChildren(), 0);
}

TEST_F(TimeSystemTest, CompactionOfSeveralHolesIncludingTrailingOnes) {
    std::vector<Probe*> x;
    for (char const* name : {"a", "b", "c", "d", "e", "f"}) {
        x.push_back(Make(name));
        mTime.Register(x.back());
    }
    for (int i : {1, 3, 5}) {
        mTime.UnRegister(x[i]);
    }
    mTime.OnTime(0, 15);
    ASSERT_EQ(mTime.GetNbChildren(), 3);
    // Highest hole first: [a _ c _ e _] -> [a _ c _ e] -> [a _ c e] -> [a e c].
    EXPECT_EQ(mTime.GetChild(0), x[0]);
    EXPECT_EQ(mTime.GetChild(1), x[4]);
    EXPECT_EQ(mTime.GetChild(2), x[2]);
}

TEST_F(TimeSystemTest, RegistrationRules) {
    Probe* p = Make("p");
    Probe* q = Make("q");
    mTime.Register(p);
    // A second Register of the same child keeps one slot.
    mTime.Register(p);
    EXPECT_EQ(mTime.GetNbChildren(), 1);
    mTime.UnRegister(q); // absent: nothing
    EXPECT_EQ(mTime.GetNbChildren(), 1);
    EXPECT_EQ(mTime.GetChild(0), p);

    // A nulled slot is not reused before the compaction.
    mTime.UnRegister(p);
    EXPECT_FALSE(mTime.IsRegistered(p));
    // q goes to slot 1 because p's hole at slot 0 is not reused.
    mTime.Register(q);
    EXPECT_EQ(mTime.GetNbChildren(), 2);
    EXPECT_EQ(mTime.GetChild(1), q);

    mTime.Register(p);
    mTime.UnRegisterAll();
    EXPECT_FALSE(mTime.IsRegistered(p));
    EXPECT_FALSE(mTime.IsRegistered(q));
    // After UnRegisterAll, the tick reaches no child and compacts the count to 0.
    mTime.OnTime(0, 15);
    EXPECT_EQ(mTime.GetNbChildren(), 0);
    EXPECT_TRUE(mLog.empty());
}

TEST_F(TimeSystemTest, NestedSystemsKeepTheirOwnTotals) {
    auto* inner = new LoggedSystem("inner", &mLog);
    Probe* p = Make("p");
    inner->Register(p);
    // inner runs at speed 2, so it logs the root's 15 for itself but passes 30 to p. Each system
    // keeps the total of what it has delivered.
    inner->SetTimeFlowSpeed(VnFixed::FromFloat(2.0f));
    mTime.Register(inner);
    mTime.OnTime(0, 15);
    EXPECT_EQ(mLog, (std::vector<Call>{{"inner", 15, 15}, {"p", 30, 30}}));

    // The new total also reaches the nested system. On the next tick inner receives 1015 from the
    // root, and p gets inner's own total, 1000 + 30 = 1030.
    mTime.SetTotalTimeRecursively(1000);
    EXPECT_EQ(inner->GetTotalTime(), 1000);
    mLog.clear();
    mTime.OnTime(0, 15);
    EXPECT_EQ(mLog, (std::vector<Call>{{"inner", 1015, 15}, {"p", 1030, 30}}));
    // p leaves inner because the fixture deletes p. inner stays in mTime, which deletes it.
    inner->UnRegister(p);
}

// Deleting the root deletes its registered heap children and, through the nested system, the
// grandchild. The flags record that the Probe destructors ran.
TEST(TimeSystemDestructionTest, DestroyingATimeSystemDeletesItsHeapChildren) {
    std::vector<Call> log;
    bool childGone = false;
    bool grandchildGone = false;
    auto* time = new TimeSystem;
    auto* nested = new TimeSystem;
    nested->Register(new Probe("grandchild", &log, &grandchildGone));
    time->Register(new Probe("child", &log, &childGone));
    time->Register(nested);
    delete time;
    EXPECT_TRUE(childGone);
    EXPECT_TRUE(grandchildGone);
}

TEST(TimeSystemDestructionTest, ChildMayUnregisterItselfWhileBeingDestroyed) {
    struct SelfRemoving : TimeControlled {
        ~SelfRemoving() override { UnRegisterInGlobalTime(); }
    };
    auto* root = new TimeSystem;
    SetGlobalTime(root);
    auto* child = new SelfRemoving;
    child->RegisterInGlobalTime();
    EXPECT_TRUE(child->IsRegisteredInGlobalTime());
    // The child's destructor calls UnRegisterInGlobalTime while root is being deleted and is still
    // installed as the global time.
    delete root; // deletes the child, which unregisters from its dying parent
    // Cleared so that later tests do not reach the deleted root.
    SetGlobalTime(nullptr);
}

TEST(GlobalTimeTest, RegistersInTheInstalledRoot) {
    std::vector<Call> log;
    Probe probe("p", &log);
    probe.RegisterInGlobalTime(); // no root: nothing happens
    EXPECT_FALSE(probe.IsRegisteredInGlobalTime());

    TimeSystem root;
    SetGlobalTime(&root);
    probe.RegisterInGlobalTime();
    // A second registration keeps the count at 1.
    probe.RegisterInGlobalTime();
    EXPECT_TRUE(probe.IsRegisteredInGlobalTime());
    EXPECT_EQ(root.GetNbChildren(), 1);
    root.OnTime(0, 15);
    EXPECT_EQ(log, (std::vector<Call>{{"p", 15, 15}}));
    probe.UnRegisterInGlobalTime();
    // A second removal of an absent child is harmless.
    probe.UnRegisterInGlobalTime();
    EXPECT_FALSE(probe.IsRegisteredInGlobalTime());
    SetGlobalTime(nullptr);
}

TEST(ClassRecordTest, KindsFollowTheParentLinks) {
    TimeControlled plain;
    TimeSystem system;
    TimerSequence sequence;
    struct Case {
        TimeControlled* object;
        bool isTimeSystem;
        bool isTimerSequence;
        int typeId;
    };
    Case const cases[] = {
        {&plain, false, false, 84},
        {&system, true, false, 85},
        {&sequence, true, true, 86},
    };
    // IsKindOf follows parent links, so a TimerSequence is also a TimeSystem and a TimeControlled.
    // AsKind returns null unless the object is of that kind.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typeId);
        EXPECT_EQ(c.object->GetTypeID(), c.typeId);
        EXPECT_TRUE(IsKindOf(c.object->GetClass(), TimeControlled::AsClass()));
        EXPECT_EQ(IsKindOf(c.object->GetClass(), TimeSystem::AsClass()), c.isTimeSystem);
        EXPECT_EQ(IsKindOf(c.object->GetClass(), TimerSequence::AsClass()), c.isTimerSequence);
        EXPECT_EQ(AsKind<TimeSystem>(c.object) != nullptr, c.isTimeSystem);
    }
    EXPECT_EQ(TimeControlled::AsClass()->parent, nullptr);
    EXPECT_EQ(TimerSequence::AsClass()->parent, TimeSystem::AsClass());
    EXPECT_EQ(TimeSystem::AsClass()->parent, TimeControlled::AsClass());
}

// ------------------------------------------------------------- TimerSequence

class TimerSequenceTest : public testing::Test {
protected:
    // Ticks the sequence from its current time to each of the given times.
    void RunTo(std::initializer_list<int32_t> times) {
        // Each tick passes the difference between the target and the sequence's current total, so
        // the times are absolute, and a smaller target gives a negative delta.
        for (int32_t t : times) {
            mSequence.OnTime(0, t - mSequence.GetTotalTime());
        }
    }
    std::vector<Call> mLog;
    // The sequence keeps the children appended with new. Like any TimeSystem, its destruction
    // deletes the ones it still holds.
    TimerSequence mSequence;
};

TEST_F(TimerSequenceTest, WindowOpensAndClosesInsideTicks) {
    mSequence.AppendChild(new Probe("w", &mLog), 1000, 500);
    RunTo({900, 1100, 1600, 1700});
    // The window runs from 1000 to 1500. Reaching 900 ticks nothing; 1100 gives 100 since the
    // window opened; 1600 stops at the window's end, 500, with delta 400; 1700 ticks nothing.
    EXPECT_EQ(mLog, (std::vector<Call>{{"w", 100, 100}, {"w", 500, 400}}));
}

TEST_F(TimerSequenceTest, WindowCases) {
    struct Case {
        char const* name;
        int16_t start, duration;
        std::vector<int32_t> times;
        std::vector<Call> calls;
    };
    // Worked cases: an open window from 250 ticks nothing at 200, gives 50 at 300 and 750 (delta
    // 700) at 1000. A 100–150 window passed in one tick to 500 gives one call, 50. Going back from
    // 150 to 120 gives total 20 and delta −30.
    Case const cases[] = {
        {"open window ticks on every tick after its start",
         0,
         TimerSequence::kOpenWindow,
         {100, 200, 40000},
         {{"w", 100, 100}, {"w", 200, 100}, {"w", 40000, 39800}}},
        {"open window starting later",
         250,
         TimerSequence::kOpenWindow,
         {200, 300, 1000},
         {{"w", 50, 50}, {"w", 750, 700}}},
        {"window inside one tick", 100, 50, {500, 600}, {{"w", 50, 50}}},
        {"backwards within a window", 100, 100, {150, 120}, {{"w", 50, 50}, {"w", 20, -30}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Call> log;
        TimerSequence sequence;
        // Each case gets a fresh sequence, so earlier totals and windows never carry over.
        sequence.AppendChild(new Probe("w", &log), c.start, c.duration);
        for (int32_t t : c.times) {
            sequence.OnTime(0, t - sequence.GetTotalTime());
        }
        EXPECT_EQ(log, c.calls);
    }
}

TEST_F(TimerSequenceTest, SetTotalTimeRecursivelyShiftsByTheWindowStart) {
    auto* nested = new TimeSystem;
    auto* deeper = new TimeSystem;
    nested->Register(deeper);
    mSequence.AppendChild(new Probe("p", &mLog), 0, 100);
    mSequence.AppendChild(nested, 2000, 1000);
    // Each child's total becomes the sequence total minus its window start. nested gets 5000 −
    // 2000 = 3000, not cut to its 1000 duration, and passes 3000 on unchanged to deeper.
    mSequence.SetTotalTimeRecursively(5000);
    EXPECT_EQ(mSequence.GetTotalTime(), 5000);
    EXPECT_EQ(nested->GetTotalTime(), 3000);
    EXPECT_EQ(deeper->GetTotalTime(), 3000);
}

TEST_F(TimerSequenceTest, SlotsKeepTheirIndexes) {
    Probe* a = new Probe("a", &mLog);
    Probe* b = new Probe("b", &mLog);
    mSequence.AppendChild(a, 0, TimerSequence::kOpenWindow);
    mSequence.AppendChild(b, 0, TimerSequence::kOpenWindow);
    Probe outsider("x", &mLog);
    // Only AppendChild adds slots to a sequence.
    mSequence.Register(&outsider); // does nothing
    EXPECT_EQ(mSequence.GetNbChildren(), 2);

    mSequence.UnRegister(a);
    mSequence.OnTime(0, 10);
    // The sequence never compacts, so each child keeps the index that pairs it with its window.
    EXPECT_EQ(mSequence.GetNbChildren(), 2); // no compaction
    EXPECT_EQ(mSequence.GetChild(0), nullptr);
    EXPECT_EQ(mSequence.GetChild(1), b);
    EXPECT_EQ(mLog, (std::vector<Call>{{"b", 10, 10}}));
    // a left the sequence and is not deleted by it, so the test deletes it. b is still held and
    // goes with the sequence.
    delete a;
}

TEST_F(TimerSequenceTest, WithoutWindowsItIsAPlainTimeSystemThatAcceptsNoRegistration) {
    Probe probe("p", &mLog);
    mSequence.Register(&probe);
    EXPECT_EQ(mSequence.GetNbChildren(), 0);
    // With no slots, the tick still adds 15 to the sequence's own total.
    mSequence.OnTime(0, 15);
    EXPECT_EQ(mSequence.GetTotalTime(), 15);
    EXPECT_TRUE(mLog.empty());
}

TEST_F(TimerSequenceTest, SlotsWithoutAWindowAreNeverTicked) {
    mSequence.AppendChild(new Probe("a", &mLog), 0, TimerSequence::kOpenWindow);
    mSequence.AppendChild(new Probe("b", &mLog), 0, TimerSequence::kOpenWindow);
    // A window table with one window for two child slots.
    mSequence.SetWindows(new int16_t[2]{10, TimerSequence::kOpenWindow}, 2);
    mSequence.SetTotalTimeRecursively(0);
    // The two-unit table holds one start/duration pair, for slot 0 only: start 10, open. At 30, a
    // gets total 20, and b, which has no window, is never ticked.
    mSequence.OnTime(0, 30);
    EXPECT_EQ(mLog, (std::vector<Call>{{"a", 20, 20}}));
}
