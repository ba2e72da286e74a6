#include "AddressChoice.h"

#include "device/Routines.h"

std::string addressForHost(bool useReRez, const std::string& typedText, int host)
{
    if (useReRez)
        return kReRezNetwork + std::to_string(host);
    uint32_t value;
    std::string prefix;
    ParseIpAddress(typedText, value, prefix);
    return prefix + std::to_string(host);
}

AddressChoice addressFromText(bool useReRez, const std::string& text)
{
    uint32_t value;
    std::string prefix;
    ParseIpAddress(text, value, prefix);
    AddressChoice c;
    c.host = static_cast<int>(value & 0xFF);
    c.address = (useReRez ? std::string(kReRezNetwork) : prefix) + std::to_string(c.host);
    return c;
}
