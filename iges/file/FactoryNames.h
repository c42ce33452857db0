// The names of the IGES entity types and forms known to the registry.
#pragma once

/// Registers every built-in (type, type name, form, form name) row with Factory::setName.
void registerBuiltinEntityNames();
