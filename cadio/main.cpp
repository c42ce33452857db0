// TAVCADIO: converts one CAD model file into the triangle model file, as the main program starts
// it once per import in the user's temporary folder:
//
//   TAVCADIO type input output [tolerance]
//
// type 0 DXF, 1 Rhino 3DM, 2 IGES, 3 STL; progress goes to the shared progress block, the
// result only into the exit code.
#include "cadio/CCadConverter.h"

int main(int argc, char** argv)
{
    return CCadConverter::run(argc, argv);
}
