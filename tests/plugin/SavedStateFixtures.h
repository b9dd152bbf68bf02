// Saved states as the plug-in wrote them at 2de9ac7, before its restored
// state was read through expat and built by an allow-list: the XML text of
// each block (the bytes between the 8-byte header and the closing zero) and
// every parameter's value, in layout order, after that build restored it.
// Written by the processor itself (getStateInformation), not by hand. Every
// one must restore to the same values and save the same bytes again.

#pragma once

#include <array>

namespace savedstatefixtures
{
// Each fixture becomes a full block through makeBlock, which puts the 8-byte header in front of
// text and a zero after it. The test then restores that block into a new processor, compares the
// parameter values, and requires the saved block to be byte for byte the same, both the first time
// and after a second restore of those bytes.
struct Fixture
{
    // Passed to SCOPED_TRACE, so a failure names the fixture it came from.
    const char* name;
    // makeBlock writes this text's byte size as the header's length. Since the saved block must
    // equal the fixture block, one changed byte here, even a space or the order of root
    // attributes, also changes the bytes the processor is expected to save. Gain values carry the
    // float's full decimal expansion: "-15.89999771118164" restores to -15.8999977f.
    const char* text;
    // Compared with allParameterValues, so the order follows getParameters(), not the PARAM order
    // in the text. As the entries show, that order is L In, R In, Lf, Rf, C, LFE, Ls and Rs Gain,
    // then the six Mutes and the six Solos (each as Lf, Rf, C, LFE, Ls, Rs), then Bypass. In the
    // third fixture, Ls Mute is index 12, C Solo 16 and Rs Solo 19. A PARAM without a value
    // attribute restores as 0, as in the last two fixtures.
    std::array<float, 21> values;
};

// Six fixtures: a new instance; every parameter changed with all links on; gains at -60 and 12
// with root attributes in a different order; a bypassed state with zero counts; and two blocks
// saved after restores. In those last two, the root is lower-case or the four appended children
// are missing, and most PARAMs carry no value.
inline const Fixture fixtures[] = {
    { "new instance",
      R"xml(<?xml version="1.0" encoding="UTF-8"?> <Parameters><PARAM id="Bypass" value="0.0"/><PARAM id="C Gain" value="0.0"/><PARAM id="C Mute" value="0.0"/><PARAM id="C Solo" value="0.0"/><PARAM id="L In Gain" value="0.0"/><PARAM id="LFE Gain" value="0.0"/><PARAM id="LFE Mute" value="0.0"/><PARAM id="LFE Solo" value="0.0"/><PARAM id="Lf Gain" value="0.0"/><PARAM id="Lf Mute" value="0.0"/><PARAM id="Lf Solo" value="0.0"/><PARAM id="Ls Gain" value="0.0"/><PARAM id="Ls Mute" value="0.0"/><PARAM id="Ls Solo" value="0.0"/><PARAM id="R In Gain" value="0.0"/><PARAM id="Rf Gain" value="0.0"/><PARAM id="Rf Mute" value="0.0"/><PARAM id="Rf Solo" value="0.0"/><PARAM id="Rs Gain" value="0.0"/><PARAM id="Rs Mute" value="0.0"/><PARAM id="Rs Solo" value="0.0"/><linkStateIn/><linkStateLR/><linkStateLsRs/><numSolos/></Parameters>)xml",
      { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    { "every parameter away from its default, links on",
      R"xml(<?xml version="1.0" encoding="UTF-8"?> <Parameters numSolos="6" linkStateIn="1" linkStateLR="1" linkStateLsRs="1"><PARAM id="Bypass" value="1.0"/><PARAM id="C Gain" value="-15.89999771118164"/><PARAM id="C Mute" value="1.0"/><PARAM id="C Solo" value="1.0"/><PARAM id="L In Gain" value="-51.09999847412109"/><PARAM id="LFE Gain" value="-7.099998474121094"/><PARAM id="LFE Mute" value="1.0"/><PARAM id="LFE Solo" value="1.0"/><PARAM id="Lf Gain" value="-33.5"/><PARAM id="Lf Mute" value="1.0"/><PARAM id="Lf Solo" value="1.0"/><PARAM id="Ls Gain" value="1.700000762939453"/><PARAM id="Ls Mute" value="1.0"/><PARAM id="Ls Solo" value="1.0"/><PARAM id="R In Gain" value="-42.29999923706055"/><PARAM id="Rf Gain" value="-24.70000076293945"/><PARAM id="Rf Mute" value="1.0"/><PARAM id="Rf Solo" value="1.0"/><PARAM id="Rs Gain" value="10.5"/><PARAM id="Rs Mute" value="1.0"/><PARAM id="Rs Solo" value="1.0"/><linkStateIn/><linkStateLR/><linkStateLsRs/><numSolos/></Parameters>)xml",
      { -51.0999985f, -42.2999992f, -33.5f, -24.7000008f, -15.8999977f, -7.09999847f, 1.70000076f, 10.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f } },
    { "gain extremes, two solos, a link toggle set before the count",
      R"xml(<?xml version="1.0" encoding="UTF-8"?> <Parameters linkStateLR="1" numSolos="2" linkStateIn="0"><PARAM id="Bypass" value="0.0"/><PARAM id="C Gain" value="-7.5"/><PARAM id="C Mute" value="0.0"/><PARAM id="C Solo" value="1.0"/><PARAM id="L In Gain" value="-60.0"/><PARAM id="LFE Gain" value="11.90000152587891"/><PARAM id="LFE Mute" value="0.0"/><PARAM id="LFE Solo" value="0.0"/><PARAM id="Lf Gain" value="-0.09999847412109375"/><PARAM id="Lf Mute" value="0.0"/><PARAM id="Lf Solo" value="0.0"/><PARAM id="Ls Gain" value="-59.90000152587891"/><PARAM id="Ls Mute" value="1.0"/><PARAM id="Ls Solo" value="0.0"/><PARAM id="R In Gain" value="12.0"/><PARAM id="Rf Gain" value="0.1000022888183594"/><PARAM id="Rf Mute" value="0.0"/><PARAM id="Rf Solo" value="0.0"/><PARAM id="Rs Gain" value="3.299999237060547"/><PARAM id="Rs Mute" value="0.0"/><PARAM id="Rs Solo" value="1.0"/><linkStateIn/><linkStateLR/><linkStateLsRs/><numSolos/></Parameters>)xml",
      { -60.0f, 12.0f, -0.0999984741f, 0.100002289f, -7.5f, 11.9000015f, -59.9000015f, 3.29999924f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f } },
    { "numSolos 0 and every link toggle off",
      R"xml(<?xml version="1.0" encoding="UTF-8"?> <Parameters numSolos="0" linkStateIn="0" linkStateLR="0" linkStateLsRs="0"><PARAM id="Bypass" value="1.0"/><PARAM id="C Gain" value="0.0"/><PARAM id="C Mute" value="0.0"/><PARAM id="C Solo" value="0.0"/><PARAM id="L In Gain" value="0.0"/><PARAM id="LFE Gain" value="0.0"/><PARAM id="LFE Mute" value="0.0"/><PARAM id="LFE Solo" value="0.0"/><PARAM id="Lf Gain" value="0.0"/><PARAM id="Lf Mute" value="0.0"/><PARAM id="Lf Solo" value="0.0"/><PARAM id="Ls Gain" value="0.0"/><PARAM id="Ls Mute" value="0.0"/><PARAM id="Ls Solo" value="0.0"/><PARAM id="R In Gain" value="0.0"/><PARAM id="Rf Gain" value="0.0"/><PARAM id="Rf Mute" value="0.0"/><PARAM id="Rf Solo" value="0.0"/><PARAM id="Rs Gain" value="0.0"/><PARAM id="Rs Mute" value="0.0"/><PARAM id="Rs Solo" value="0.0"/><linkStateIn/><linkStateLR/><linkStateLsRs/><numSolos/></Parameters>)xml",
      { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f } },
    { "lower-case root, saved after a restore",
      R"xml(<?xml version="1.0" encoding="UTF-8"?> <parameters numSolos="1" linkStateLsRs="1"><PARAM id="C Gain" value="-3.5"/><PARAM id="Rf Mute" value="1"/><PARAM id="Bypass"/><PARAM id="C Mute"/><PARAM id="C Solo"/><PARAM id="L In Gain"/><PARAM id="LFE Gain"/><PARAM id="LFE Mute"/><PARAM id="LFE Solo"/><PARAM id="Lf Gain"/><PARAM id="Lf Mute"/><PARAM id="Lf Solo"/><PARAM id="Ls Gain"/><PARAM id="Ls Mute"/><PARAM id="Ls Solo"/><PARAM id="R In Gain"/><PARAM id="Rf Gain"/><PARAM id="Rf Solo" value="1.0"/><PARAM id="Rs Gain"/><PARAM id="Rs Mute"/><PARAM id="Rs Solo"/></parameters>)xml",
      { 0.0f, 0.0f, 0.0f, 0.0f, -3.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    { "no appended children and no numSolos, saved after a restore",
      R"xml(<?xml version="1.0" encoding="UTF-8"?> <Parameters><PARAM id="Lf Gain" value="6"/><PARAM id="Bypass"/><PARAM id="C Gain"/><PARAM id="C Mute"/><PARAM id="C Solo"/><PARAM id="L In Gain"/><PARAM id="LFE Gain"/><PARAM id="LFE Mute" value="1.0"/><PARAM id="LFE Solo"/><PARAM id="Lf Mute"/><PARAM id="Lf Solo"/><PARAM id="Ls Gain"/><PARAM id="Ls Mute"/><PARAM id="Ls Solo"/><PARAM id="R In Gain"/><PARAM id="Rf Gain"/><PARAM id="Rf Mute"/><PARAM id="Rf Solo"/><PARAM id="Rs Gain"/><PARAM id="Rs Mute"/><PARAM id="Rs Solo"/></Parameters>)xml",
      { 0.0f, 0.0f, 6.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
};
} // namespace savedstatefixtures
