// The driver base: its mutexes, the status wait and the models without a data path.
#include "app/machines/CTAVMachine.h"

#include <gtest/gtest.h>

#include <deque>
#include <thread>

namespace {

/// Answers the status words of a script, then fails.
class ScriptedStatus final : public CTAVMachine {
public:
    std::deque<int> words;
    int GetStatus(int* status) override
    {
        if (words.empty())
            return 0;
        *status = words.front();
        words.pop_front();
        return 1;
    }
    int IsReady(int status) override { return status == 1 ? 1 : 0; }
    int IsError(int status) override { return status == 9 ? 1 : 0; }
};

TEST(CTAVMachineTest, OpenMakesTheTwoMachineMutexesSharedByEveryObjectOfTheName)
{
    CTAVMachine first;
    CTAVMachine second;
    ASSERT_EQ(first.Open("mill-a"), 1);
    ASSERT_EQ(second.Open("mill-a"), 1);
    EXPECT_EQ(first.ComMutexName(), "Global\\mill-a_COM");
    EXPECT_EQ(first.UseMutexName(), "Global\\mill-a_USE");
    ASSERT_TRUE(first.LockCom(10000));
    bool taken = true;
    std::thread other([&] { taken = second.LockCom(0); });
    other.join();
    EXPECT_FALSE(taken) << "the query mutex is held by the first object";
    first.UnlockCom();
    std::thread again([&] {
        taken = second.LockCom(0);
        if (taken)
            second.UnlockCom();
    });
    again.join();
    EXPECT_TRUE(taken);
    EXPECT_TRUE(second.LockUse(0)) << "the job mutex is apart";
    second.UnlockUse();

    CTAVMachine bad;
    EXPECT_EQ(bad.Open("server\\mill"), 0);
    EXPECT_FALSE(bad.LockCom(0));
    CTAVMachine unopened;
    EXPECT_EQ(unopened.Close(), 1);
    EXPECT_EQ(first.Close(), 1);
    EXPECT_FALSE(first.LockCom(0));
}

TEST(CTAVMachineTest, WaitUntilReadyPollsWithThePumpUntilReadyErrorOrSilence)
{
    platform::ManualClock clock;
    ScriptedStatus machine;
    machine.SetClock(clock);
    int pumped = 0;
    machine.SetPump([&] { ++pumped; });
    machine.words = {4, 4, 1};
    EXPECT_EQ(machine.WaitUntilReady(), 1);
    EXPECT_EQ(pumped, 2);
    EXPECT_EQ(clock.steadyNow().time_since_epoch(), std::chrono::milliseconds(400));
    machine.words = {4, 9};
    EXPECT_EQ(machine.WaitUntilReady(), 0);
    machine.words = {4};
    EXPECT_EQ(machine.WaitUntilReady(), 0) << "a status that cannot be read";
}

TEST(CTAVMachineTest, ModelsWithoutADataPathOpenWithoutMutexesAndReportNothing)
{
    CHazel hazel;
    EXPECT_EQ(hazel.Kind(), 7);
    EXPECT_EQ(hazel.Open("any\\name"), 1);
    int status = -1;
    EXPECT_EQ(hazel.GetStatus(&status), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(hazel.IsReady(status) + hazel.IsBusy(status) + hazel.IsError(status), 0);
    EXPECT_EQ(hazel.HasRotaryAxisUnit(), 1);
    EXPECT_EQ(hazel.SendText("G0"), 1);
    EXPECT_FALSE(hazel.LockUse(0));
    EXPECT_EQ(hazel.Close(), 1);
    EXPECT_EQ(CLarch().Kind(), 5);
    EXPECT_EQ(CSpruce().Kind(), 4);
    EXPECT_EQ(CAlder().Kind(), 6);
}

TEST(CTAVMachineTest, MachinePrintersAreTheQueuesOfTheMakersFamilies)
{
    const std::vector<platform::PrinterQueue> queues = {
        {"a", "Velmor Arbor 2", "", false},     {"b", "Velmor Hornbeam", "", false}, {"c", "velmor Maple", "", false},
        {"d", "Other Velmor Birch", "", false}, {"e", "Velmor Walnut", "", false},   {"f", "Velmor Oak", "", false}};
    std::vector<std::string> names{"stale"};
    CTAVMachine::EnumMachinePrinters(queues, names);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "d", "e"}));
    std::string driver;
    EXPECT_EQ(CTAVMachine::GetPrinterDriverName(queues, "d", driver), 1);
    EXPECT_EQ(driver, "Other Velmor Birch");
    EXPECT_EQ(CTAVMachine::GetPrinterDriverName(queues, "zz", driver), 0);
}

} // namespace
