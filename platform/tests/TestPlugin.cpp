// A library for the DynamicLibrary tests, built three times: beside the test programs, in a
// "lang" folder below them, and in the installation's library folder.
extern "C" __attribute__((visibility("default"))) int CarvonaTestPluginAnswer()
{
    return CARVONA_TEST_PLUGIN_ANSWER;
}
