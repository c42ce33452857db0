// The "1st" page: the model's size and orientation.
#include "app/panels/CMainPP1.h"
