// The engine's link-file reader on one file.
#include "core/engine/InvLinkFile.h"

InvLinkFile::InvLinkFile(const char* path) : IofLinkFile(path) { }

InvLinkFile::~InvLinkFile() = default;
