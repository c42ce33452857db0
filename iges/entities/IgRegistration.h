// Registration of the entity classes' creators (private to the library).
#pragma once

/// Registers every entity class's creator for its (type, form) pairs.
void registerEntityCreators();
