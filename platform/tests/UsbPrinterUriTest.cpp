// A printer queue's "usb://" address names the device behind it: maker, model, serial number and
// interface, %-escaped as the print server writes them.
#include "platform/UsbPrinterTransport.h"

#include <gtest/gtest.h>

namespace {

using platform::UsbPrinterAddress;

// Each row parses into an address already filled with other values, so an accepted row shows what
// the parser writes and a refused row shows that the maker's name is left alone.
TEST(UsbPrinterUri, PartsAreDecoded)
{
    struct Case {
        const char* uri;
        bool ok;
        UsbPrinterAddress address;
    };
    // The accepted rows also fix that the scheme's case and the order of the parameters don't
    // matter, that an unknown parameter is skipped, and that "%26" becomes '&' only after the
    // parameters are split, giving the serial "x&y".
    const Case cases[] = {
        {"usb://Velmor/Cedar%20Mill?serial=AB12&interface=1", true, {"Velmor", "Cedar Mill", "AB12", 1}},
        {"USB://Velmor/Cedar", true, {"Velmor", "Cedar", "", -1}},
        {"usb://Velmor/Cedar?interface=0&serial=x%26y", true, {"Velmor", "Cedar", "x&y", 0}},
        {"usb://Velmor/Cedar?serial=S&unknown=1", true, {"Velmor", "Cedar", "S", -1}},
        {"usb://Velmor", false, {}},
        {"usb:///Cedar", false, {}},
        {"usb://Velmor/", false, {}},
        {"usb://Velmor/Ce%2", false, {}},
        {"usb://Velmor/Ce%zz", false, {}},
        {"usb://Velmor/Cedar?interface=x", false, {}},
        {"capture:/tmp/x", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        // No row expects interface 7, so addresses without "interface=" pass only if the parser
        // itself stores -1.
        UsbPrinterAddress address{"unchanged", "", "", 7};
        ASSERT_EQ(platform::parseUsbPrinterUri(c.uri, address), c.ok);
        if (c.ok)
            EXPECT_EQ(address, c.address);
        else
            EXPECT_EQ(address.manufacturer, "unchanged");
    }
}

} // namespace
