#!/usr/bin/env python3
"""Rebuilds the hand-made database fixtures in testdata/.

user_tools_cp932.dbt: a user tool and material file as the Windows build wrote it, with
Japanese names in CP932. conditions_v100.dbc: a condition file of the old version 100, whose
conditions hold only the roughing and finishing value sets.
"""
import pathlib
import struct
import uuid

HERE = pathlib.Path(__file__).resolve().parent / "testdata"


def guid(text):
    return uuid.UUID(text).bytes_le  # Data1..Data3 little-endian, Data4 as is


def i32(v):
    return struct.pack("<i", v)


def f64(v):
    return struct.pack("<d", v)


def string(raw):
    return i32(len(raw) + 1) + raw + b"\0"


SEP = i32(0x0F0F0F0F)
TOOL_BALL = "3f2504e0-4f89-11d3-9a0c-0305e82c3301"
TOOL_FLAT = "3f2504e0-4f89-11d3-9a0c-0305e82c3302"
MATERIAL_USER = "3f2504e0-4f89-11d3-9a0c-0305e82c3310"
MATERIAL_WAX = "69018d61-a8e2-4cf9-b406-e71b87f48b69"


def tool(g, name, type_, diameter, tip_radius):
    return (i32(10) + guid(g) + string(name.encode("cp932")) + i32(1) + i32(1) + i32(0) + i32(type_) + i32(1)
            + f64(diameter) + f64(12.0) + f64(tip_radius) + f64(0.0) + f64(0.0) + SEP)


user = b"BDVT" + i32(100) + i32(272) + i32(0)
user += tool(TOOL_BALL, "ボールエンドミル", 1, 6.0, 3.0)
user += tool(TOOL_FLAT, "フラット３ｍｍ", 0, 3.0, 0.0)
user += (i32(20) + guid(MATERIAL_USER) + string("自作ワックス".encode("cp932")) + i32(1) + i32(1) + i32(6)
         + guid(MATERIAL_WAX) + SEP)
user += i32(40) + guid(TOOL_BALL) + SEP
user += b"TVDB"
(HERE / "user_tools_cp932.dbt").write_bytes(user)

cond = b"BDVT" + i32(100) + i32(32) + i32(4) + i32(1) + i32(7) + i32(2) + i32(9)
cond += (i32(30) + guid(TOOL_BALL) + guid(MATERIAL_WAX) + i32(0)
         + f64(300.0) + i32(6500) + f64(1.0) + f64(2.5) + f64(0.3)
         + f64(200.0) + i32(6500) + f64(0.5) + f64(0.2) + f64(0.0) + SEP)
cond += b"TVDB"
(HERE / "conditions_v100.dbc").write_bytes(cond)
