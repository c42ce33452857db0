// A menu extension for the tests: accepts the menu bar, so the program switches its trace log
// on, and keeps the job callback it is given.
class TAVFile;

extern "C" {

int SetupMenyBar(void* menuBar)
{
    return menuBar != nullptr ? 0 : 1;
}

void GetTAVFile(TAVFile* (*callback)())
{
    (void)callback;
}

void MenuDispacth(int command)
{
    (void)command;
}

} // extern "C"
