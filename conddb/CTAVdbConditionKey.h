// The key of a cutting condition: the pair (tool GUID, material GUID).
#pragma once

#include "platform/Guid.h"

class CTAVdbConditionKey {
public:
    CTAVdbConditionKey() = default;
    CTAVdbConditionKey(const platform::Guid& tool, const platform::Guid& material) :
        m_uuidTool(tool), m_uuidMaterial(material)
    {
    }

    /// Sets both GUIDs nil.
    void ClearKey()
    {
        m_uuidTool = platform::Guid::nil();
        m_uuidMaterial = platform::Guid::nil();
    }

    /// Compares the tool GUIDs and, when they are equal, the material GUIDs, in the GUID order.
    /// Returns -1, 0 or 1.
    [[nodiscard]] int Compare(const CTAVdbConditionKey& other) const
    {
        const int tool = platform::Guid::compare(m_uuidTool, other.m_uuidTool);
        return tool != 0 ? tool : platform::Guid::compare(m_uuidMaterial, other.m_uuidMaterial);
    }

    friend bool operator==(const CTAVdbConditionKey&, const CTAVdbConditionKey&) = default;
    friend bool operator<(const CTAVdbConditionKey& a, const CTAVdbConditionKey& b) { return a.Compare(b) < 0; }

    platform::Guid m_uuidTool;
    platform::Guid m_uuidMaterial;
};
