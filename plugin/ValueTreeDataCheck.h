// Checking bytes before the class library's binary value-tree reader sees
// them. That reader (juce::ValueTree::readFromData) trusts every count in the
// data: it loops as often as a property count says, reserves as many child
// slots as a child count claims before any child is read, sizes binary
// values by their length field, and recurses once per nesting level. Damaged
// bytes can therefore make it run for minutes, allocate gigabytes or
// overflow the stack. The VST3 client reads its private state data with it.

#pragma once

#include <cstddef>

// Whether the bytes hold one tree exactly as the class library writes one,
// so that its reader reads them within bounded time, memory and stack:
// at most maximumValueTreeDataBytes long, nested (trees and array values
// together) at most maximumValueTreeDataDepth deep, a non-empty type and
// property names, no negative counts, every property, child and array
// element that a count announces present and valid, every value's bytes
// inside the data, and only value kinds the library writes. Bytes after the
// tree are ignored, as the reader ignores them. Reads nothing outside the
// bytes.
bool isBoundedValueTreeData (const void* data, std::size_t numBytes);

// The client writes a tree of a few dozen bytes with no children; these
// leave room for any tree of that kind while keeping the reader's work small
// (it looks up every property name among the tree's others).
constexpr std::size_t maximumValueTreeDataBytes = 16384;
constexpr int maximumValueTreeDataDepth = 32;
