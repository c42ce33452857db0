// Feeds arbitrary bytes as a job's surface-model file to the kernel's IMS reader and as its
// loop-property file to that reader: every registered loop is built and released, no read
// outside the file.
#include "kernel/milling/ImsObject.h"
#include "kernel/milling/ZeDuvLoopPropertyFile.h"
#include "kernel/model/PmGeom.h"

#include "platform/PrivateTempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static platform::PrivateTempFolder folder("kqimsfuzz");
    static const std::string path = (folder.path() / "input.ims").string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    if (im_object__begin(path.c_str(), 1) == 0) {
        im_object__import_use_registration([](void* surface) { static_cast<PmGeom*>(surface)->unref(); });
        im_object__import_loop_all();
        for (int loop = 0; loop < 4; ++loop)
            if (IMSurfSet* set = im_object__import_loop(1, loop)) {
                for (int i = 0; i < set->surfaceCount; ++i)
                    if (set->surfaces[i] != nullptr)
                        set->surfaces[i]->unref();
                im_object__free_surf_set(set);
            }
        (void)im_object__end();
    }

    ZeDuvLoopPropertyFile properties;
    if (properties.open(path.c_str()) == 0 && properties.top() == 0) {
        do
            (void)properties.get();
        while (properties.next() == 0);
    }
    (void)properties.close();
    return 0;
}
