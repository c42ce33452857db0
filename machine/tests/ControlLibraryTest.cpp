// CedarControlAPI as the program loads it: exports, texts returned by the library's convention,
// the simulator switch, command files handed over whole, and the port lock between processes.
#include "machine/RemoteControlAPI.h"

#include "MachineModel.h"
#include "SimulatorProcess.h"

#include "platform/DynamicLibrary.h"
#include "platform/tests/TestData.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using machine::test::SimulatorProcess;

class ControlLibraryTest : public testing::Test {
protected:
    void SetUp() override
    {
        machine::test::isolateNamedObjects();
        ASSERT_TRUE(library.load("CedarControlAPI.dll")) << library.error();
        auto getConnect = library.function<GetRemoteConnectAPIFunction>("GetRemoteConnectAPI");
        ASSERT_NE(getConnect, nullptr);
        connect = getConnect();
        ASSERT_EQ(getConnect(), connect) << "one static object";
        control = library.function<GetRemoteControlAPIFunction>("GetRemoteControlAPI")();
        cedar = library.function<GetCedarControlAPIFunction>("GetCedarControlAPI")();
    }

    platform::DynamicLibrary library;
    IRemoteConnectAPI* connect = nullptr;
    IRemoteControlAPI* control = nullptr;
    ICedarControlAPI* cedar = nullptr;
};

TEST_F(ControlLibraryTest, ConnectionStatusAndTexts)
{
    EXPECT_STREQ(connect->GetVersion(), "V100");
    EXPECT_STREQ(cedar->GetVersion(), "V051");
    EXPECT_EQ(control->Unsupported(1, 2), -1);
    std::int32_t first = 0;
    std::int32_t second = 0;
    EXPECT_FALSE(connect->GetStatus(&first, &second)) << "nothing open";
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);
    EXPECT_FALSE(connect->Open(""));
    EXPECT_FALSE(cedar->OpenSimulatorPort(0)) << "no simulator yet";

    SimulatorProcess simulator;
    ASSERT_TRUE(simulator.serving()) << simulator.error();
    ASSERT_TRUE(cedar->OpenSimulatorPort(0));
    ASSERT_TRUE(control->GetStatus(&first, &second));
    EXPECT_EQ(first & 7, 2);
    EXPECT_TRUE(connect->IsConnected());

    const std::string id = machinesim::MachineModel::kDeviceId;
    const auto length = static_cast<std::int32_t>(id.size() + 1);
    EXPECT_EQ(control->GetDeviceId(nullptr, 0), length);
    std::vector<char> buffer(id.size() + 8, '#');
    EXPECT_EQ(control->GetDeviceId(buffer.data(), length - 1), -1);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == '#'; })) << "left untouched";
    EXPECT_EQ(control->GetDeviceId(buffer.data(), length), length);
    EXPECT_EQ(std::string(buffer.data()), id);

    char name[32] = {};
    EXPECT_EQ(connect->GetDeviceName(name, sizeof(name)), 13);
    EXPECT_STREQ(name, "Velmor Cedar");
    EXPECT_EQ(control->GetText512(name, sizeof(name)), 6);
    EXPECT_STREQ(name, "Cedar");

    EXPECT_TRUE(connect->Close());
    EXPECT_FALSE(connect->Reopen()) << "Close forgot the name";
    EXPECT_FALSE(connect->GetStatus(&first, &second));
}

TEST_F(ControlLibraryTest, CommandFilesArriveByteForByte)
{
    const std::filesystem::path program = platform::test::testDataFile("demo-drilling.prn");
    SimulatorProcess simulator;
    ASSERT_TRUE(simulator.serving()) << simulator.error();
    ASSERT_TRUE(cedar->OpenSimulatorPort(0));

    const std::filesystem::path large = simulator.folder() / "large.prn";
    {
        std::mt19937 random(30);
        std::string bytes(5 * 1024 * 1024, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        std::ofstream(large, std::ios::binary) << bytes;
    }
    for (const std::filesystem::path& file : {program, large}) {
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(cedar->SendFile(file.c_str(), nullptr));
        const auto size = std::filesystem::file_size(file);
        ASSERT_TRUE(simulator.waitForLine("copied " + file.filename().string() + " " + std::to_string(size)));
        std::ifstream sent(file, std::ios::binary);
        std::ifstream received(simulator.outputFolder() / file.filename(), std::ios::binary);
        const std::string a((std::istreambuf_iterator<char>(sent)), {});
        const std::string b((std::istreambuf_iterator<char>(received)), {});
        EXPECT_TRUE(a == b);
    }
    EXPECT_FALSE(cedar->SendFile((simulator.folder() / "missing.prn").c_str(), nullptr));
}

TEST_F(ControlLibraryTest, TwoProcessesTakeTurns)
{
    SimulatorProcess simulator;
    ASSERT_TRUE(simulator.serving()) << simulator.error();
    platform::Process clients[2];
    for (platform::Process& client : clients)
        ASSERT_TRUE(client.start(machine::test::programFolder() / "machine_test_client", {"status", "40"}));
    for (platform::Process& client : clients) {
        ASSERT_EQ(client.wait(60000), platform::Process::WaitResult::Exited);
        EXPECT_EQ(client.exitCode(), 0);
    }
}

TEST_F(ControlLibraryTest, HolderThatDiesInsideTheLockDelaysOthersOnlyUntilItDies)
{
    SimulatorProcess simulator;
    ASSERT_TRUE(simulator.serving()) << simulator.error();
    ASSERT_TRUE(cedar->OpenSimulatorPort(0));
    const std::filesystem::path marker = simulator.folder() / "locked";
    platform::Process holder;
    ASSERT_TRUE(holder.start(machine::test::programFolder() / "machine_test_client", {"hold-lock", marker.string()}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(marker));

    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (void)holder.terminate(1);
    });
    const auto start = std::chrono::steady_clock::now();
    std::int32_t first = 0;
    std::int32_t second = 0;
    const bool answered = connect->GetStatus(&first, &second);
    const auto waited = std::chrono::steady_clock::now() - start;
    killer.join();
    EXPECT_TRUE(answered) << "the dead holder's lock is taken over";
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
}

} // namespace
