// The libusb bus and the parsing of a queue's "usb://" address.
#include "platform/UsbPrinterTransport.h"

#include "platform/TextCodec.h"

#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>
#include <vector>

namespace platform {

namespace {

constexpr unsigned kTimeoutMs = 5000;
constexpr std::uint8_t kPrinterClass = 7;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool percentDecode(std::string_view text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i] == '+' ? ' ' : text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

/// The value of `key` (or one of its long forms) in an IEEE 1284 device id "MFG:x;MDL:y;...".
std::string deviceIdField(std::string_view id, std::initializer_list<std::string_view> keys)
{
    std::size_t start = 0;
    while (start < id.size()) {
        std::size_t end = id.find(';', start);
        if (end == std::string_view::npos)
            end = id.size();
        const std::string_view pair = id.substr(start, end - start);
        const std::size_t colon = pair.find(':');
        if (colon != std::string_view::npos) {
            for (std::string_view key : keys) {
                if (equalsIgnoringAsciiCase(pair.substr(0, colon), key))
                    return std::string(pair.substr(colon + 1));
            }
        }
        start = end + 1;
    }
    return {};
}

class LibusbTransport final : public UsbPrinterTransport {
public:
    LibusbTransport(libusb_device_handle* handle, int interfaceNumber, std::uint8_t bulkOut, std::uint8_t bulkIn) :
        handle_(handle), interface_(interfaceNumber), bulkOut_(bulkOut), bulkIn_(bulkIn)
    {
    }
    ~LibusbTransport() override
    {
        libusb_release_interface(handle_, interface_);
        libusb_close(handle_);
    }
    bool controlOut(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                    const std::uint8_t* data, std::uint16_t length) override
    {
        const int done = libusb_control_transfer(handle_, requestType, request, value, index,
                                                 const_cast<std::uint8_t*>(data), length, kTimeoutMs);
        return done == length;
    }
    int controlIn(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                  std::uint8_t* data, std::uint16_t length) override
    {
        const int done = libusb_control_transfer(handle_, requestType, request, value, index, data, length, kTimeoutMs);
        return done < 0 ? -1 : done;
    }
    int bulkOut(const std::uint8_t* data, int length) override
    {
        if (bulkOut_ == 0)
            return -1;
        int done = 0;
        const int status =
            libusb_bulk_transfer(handle_, bulkOut_, const_cast<std::uint8_t*>(data), length, &done, kTimeoutMs);
        return status == 0 || (status == LIBUSB_ERROR_TIMEOUT && done > 0) ? done : -1;
    }
    int bulkIn(std::uint8_t* data, int length) override
    {
        if (bulkIn_ == 0)
            return -1;
        int done = 0;
        const int status = libusb_bulk_transfer(handle_, bulkIn_, data, length, &done, /*timeout=*/100);
        return status == 0 || status == LIBUSB_ERROR_TIMEOUT ? done : -1;
    }
    int interfaceNumber() const override { return interface_; }

private:
    libusb_device_handle* handle_;
    int interface_;
    std::uint8_t bulkOut_;
    std::uint8_t bulkIn_;
};

/// The printer-class interface of `device` and its bulk endpoints; false when it has none.
bool findPrinterInterface(libusb_device* device, int wanted, int& number, int& alternate, std::uint8_t& out,
                          std::uint8_t& in)
{
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != 0)
        return false;
    bool found = false;
    for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
        const libusb_interface& interface = config->interface[i];
        for (int a = 0; a < interface.num_altsetting && !found; ++a) {
            const libusb_interface_descriptor& setting = interface.altsetting[a];
            if (setting.bInterfaceClass != kPrinterClass || (wanted >= 0 && setting.bInterfaceNumber != wanted))
                continue;
            out = in = 0;
            for (int e = 0; e < setting.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
                if ((endpoint.bmAttributes & 3) != LIBUSB_TRANSFER_TYPE_BULK)
                    continue;
                ((endpoint.bEndpointAddress & 0x80) != 0 ? in : out) = endpoint.bEndpointAddress;
            }
            number = setting.bInterfaceNumber;
            alternate = setting.bAlternateSetting;
            found = true;
        }
    }
    libusb_free_config_descriptor(config);
    return found;
}

std::string stringDescriptor(libusb_device_handle* handle, std::uint8_t index)
{
    unsigned char text[256] = {};
    if (index == 0 || libusb_get_string_descriptor_ascii(handle, index, text, sizeof(text)) < 0)
        return {};
    return reinterpret_cast<const char*>(text);
}

class LibusbBus final : public UsbPrinterBus {
public:
    std::unique_ptr<UsbPrinterTransport> open(const UsbPrinterAddress& address) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (context_ == nullptr && libusb_init(&context_) != 0) {
            context_ = nullptr;
            return nullptr;
        }
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(context_, &list);
        std::unique_ptr<UsbPrinterTransport> result;
        for (ssize_t i = 0; i < count && result == nullptr; ++i)
            result = tryDevice(list[i], address);
        if (count >= 0)
            libusb_free_device_list(list, 1);
        return result;
    }

private:
    std::unique_ptr<UsbPrinterTransport> tryDevice(libusb_device* device, const UsbPrinterAddress& address)
    {
        int number = 0;
        int alternate = 0;
        std::uint8_t out = 0;
        std::uint8_t in = 0;
        if (!findPrinterInterface(device, address.interfaceNumber, number, alternate, out, in))
            return nullptr;
        libusb_device_descriptor descriptor{};
        libusb_device_handle* handle = nullptr;
        if (libusb_get_device_descriptor(device, &descriptor) != 0 || libusb_open(device, &handle) != 0)
            return nullptr;
        // The queue's address was made from the device id's maker, model and serial number;
        // the string descriptors stand in for fields the id lacks.
        std::uint8_t id[1024] = {};
        const int idBytes = libusb_control_transfer(
            handle, 0xA1, 0, 0, static_cast<std::uint16_t>(number << 8 | alternate), id, sizeof(id) - 1, kTimeoutMs);
        const std::string_view idText =
            idBytes > 2 ? std::string_view(reinterpret_cast<const char*>(id) + 2, static_cast<std::size_t>(idBytes - 2))
                        : std::string_view();
        std::string maker = deviceIdField(idText, {"MFG", "MANUFACTURER"});
        std::string model = deviceIdField(idText, {"MDL", "MODEL"});
        std::string serial = deviceIdField(idText, {"SN", "SERN", "SERIALNUMBER"});
        if (maker.empty())
            maker = stringDescriptor(handle, descriptor.iManufacturer);
        if (model.empty())
            model = stringDescriptor(handle, descriptor.iProduct);
        if (serial.empty())
            serial = stringDescriptor(handle, descriptor.iSerialNumber);
        const bool matches = equalsIgnoringAsciiCase(maker, address.manufacturer) &&
                             equalsIgnoringAsciiCase(model, address.product) &&
                             (address.serial.empty() || serial == address.serial);
        if (!matches) {
            libusb_close(handle);
            return nullptr;
        }
        (void)libusb_set_auto_detach_kernel_driver(handle, 1);
        if (libusb_claim_interface(handle, number) != 0) {
            libusb_close(handle);
            return nullptr;
        }
        if (alternate != 0)
            (void)libusb_set_interface_alt_setting(handle, number, alternate);
        return std::make_unique<LibusbTransport>(handle, number, out, in);
    }

    std::mutex mutex_;
    libusb_context* context_ = nullptr;
};

} // namespace

UsbPrinterBus& systemUsbPrinterBus()
{
    static LibusbBus bus;
    return bus;
}

bool parseUsbPrinterUri(const std::string& uri, UsbPrinterAddress& address)
{
    constexpr std::string_view kScheme = "usb://";
    if (uri.size() <= kScheme.size() ||
        !equalsIgnoringAsciiCase(std::string_view(uri).substr(0, kScheme.size()), kScheme))
        return false;
    const std::string_view rest = std::string_view(uri).substr(kScheme.size());
    const std::size_t query = rest.find('?');
    const std::string_view path = rest.substr(0, query);
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 >= path.size())
        return false;
    UsbPrinterAddress parsed;
    if (!percentDecode(path.substr(0, slash), parsed.manufacturer) ||
        !percentDecode(path.substr(slash + 1), parsed.product))
        return false;
    if (query != std::string_view::npos) {
        std::string_view options = rest.substr(query + 1);
        while (!options.empty()) {
            const std::size_t amp = options.find('&');
            const std::string_view option = options.substr(0, amp);
            options = amp == std::string_view::npos ? std::string_view() : options.substr(amp + 1);
            const std::size_t equals = option.find('=');
            if (equals == std::string_view::npos)
                continue;
            std::string value;
            if (!percentDecode(option.substr(equals + 1), value))
                return false;
            const std::string_view key = option.substr(0, equals);
            if (key == "serial") {
                parsed.serial = value;
            } else if (key == "interface") {
                if (value.empty() || value.size() > 3 || !std::all_of(value.begin(), value.end(), ::isdigit))
                    return false;
                parsed.interfaceNumber = std::stoi(value);
            }
        }
    }
    address = std::move(parsed);
    return true;
}

} // namespace platform
