#pragma once
// The device address the operator chooses: a typed or listed address, or a
// host number in the fixed network of the device's own addressing ("RE-Rez").

#include <string>

inline constexpr const char* kReRezNetwork = "10.123.13.";

struct AddressChoice {
    std::string address; // the device address to use
    int host = 0;         // its host number (last octet)
};

// The host number changed: the network comes from the fixed network or the typed text.
std::string addressForHost(bool useReRez, const std::string& typedText, int host);
// An address typed or chosen from the list: its host number, and the address in
// the fixed network (useReRez) or in the typed network.
AddressChoice addressFromText(bool useReRez, const std::string& text);
