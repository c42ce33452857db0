// The database editors the document's database commands show: the material, tool,
// cutting-condition and My Tools editors, each run modal through the program's chooser service.
#pragma once

#include "app/document/CCarvonaDoc.h"

/// The editors, for CCarvonaDoc::SetDatabaseEditors.
[[nodiscard]] CCarvonaDoc::DatabaseEditors DatabaseEditorDialogs();
