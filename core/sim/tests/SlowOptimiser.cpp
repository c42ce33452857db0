// Stands in for the index optimiser in the cancel test: it runs far longer than the test waits.
#include <chrono>
#include <thread>

int main()
{
    std::this_thread::sleep_for(std::chrono::seconds(30));
    return 0;
}
