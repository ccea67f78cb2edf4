#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) from small documents made
here after the formats the tests use, plus the tests' own fixture files. Run from the repository:
    python3 fuzz/make_seeds.py
The JPEG and Ogg Vorbis seeds are not made here: see fuzz/README.md."""
import os
import shutil
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, 'fuzz', 'corpus')


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def copy(target, source):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(ROOT, source), folder)


def raw_deflate(data):
    c = zlib.compressobj(6, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


# ---- ZF buffers and raw streams ----
text = b''.join(b'line %d\n' % i for i in range(200))
for name, payload in [('text', text), ('empty', b''), ('zeros', bytes(3000))]:
    packed = raw_deflate(payload)
    put('zip', name + '.zf', b'ZF' + struct.pack('<HII', 1, len(payload), len(packed)) + packed)
put('zip', 'stream.bin', bytes([0x23, 0x40]) + raw_deflate(text))

# ---- tagged values (the format's documented examples and a written document) ----
tagged = {
    'empty_table_object': bytes([0x00, 0x00, 0x09, 0x80]),
    'object_member': bytes([0x09, 0x17, 0x01, 0x61, 0x14, 0x05, 0x80]),
    'nested_arrays': bytes([0x08, 0x08, 0x14, 0x01, 0x80, 0x80]),
    'close_carries_item': bytes([0x08, 0x08, 0x01, 0x82, 0x80]),
    'nested_objects': bytes([0x09, 0x17, 0x01, 0x61, 0x09, 0x17, 0x01, 0x62, 0x03, 0x97, 0x01, 0x63, 0x02, 0x80]),
    'table_key': bytes([0x00, 0x03, 0x61, 0x62, 0x63, 0x00, 0x09, 0x0B, 0x14, 0x07, 0x80]),
    'table_refs': bytes([0x00, 0x01, 0x78, 0x01, 0x79, 0x01, 0x7A, 0x00, 0x08, 0x1B, 0x02, 0x0B, 0x80]),
    'scalars': bytes([0x08, 0x36, 0x00, 0x00, 0xC0, 0x3F, 0x46]) + struct.pack('<d', -2.7) +
               bytes([0x35, 0xFF, 0xFF, 0xFF, 0xFF, 0x1A, 0x03, 1, 2, 3, 0x17, 0x03]) + b'42x' + bytes([0x01, 0x02, 0x03, 0x80]),
}
for name, data in tagged.items():
    put('tagged', name + '.tdl', data)

# ---- FLD master-data files (the first byte chooses the record size: 1 + byte % 128) ----
records = b''.join(struct.pack('<II', i, i * 7) for i in range(6))
put('fld', 'fld0.fld', bytes([7]) + b'FLD0' + struct.pack('<I', 8 + len(records)) + records)
put('fld', 'fld1.fld', bytes([7]) + b'FLD1' + struct.pack('<III', 16 + len(records), 8, 6) + records)

# ---- data archives (the layout the archive tests write) ----
def pak(files):
    index, data = b'', b''
    def entry(offset, size, packed, attributes, name):
        return struct.pack('<QQQI16xQ', offset, size, packed, attributes, 1) + name + b'\0'
    index += entry(0, len(files), 0, 0x10, b'data')
    for name, content in files:
        packed = raw_deflate(content)
        index += entry(len(data), len(content), len(packed), 0x20, name)
        data += packed
    packed_index = raw_deflate(index)
    header = b'PAK\0' + struct.pack('<HHHH', 16, 1, 0, 0) + bytes(4)
    block = struct.pack('<IIIII', 24, 0, 1, len(index), len(packed_index)) + bytes(4)
    return header + block + packed_index + data
put('archive', 'two_files.pak', pak([(b'a.txt', b'hello hello hello'), (b'b.txt', b'world' * 40)]))

# ---- text files ----
for text in ('model.txt', 'field_env.txt'):
    copy('field_texts', os.path.join('tests', 'data', 'fieldbase', text))
put('field_texts', 'quotes_comments.txt', b'@material "a b"\r\n// c\r@texture x.png @blend "copy" // d\n@trans')
put('field_texts', 'shift_jis.txt', b'@material \x95\x5c @bump "\x82\xa0.png" 2\n@title \x82')
put('field_texts', 'errors.txt', b'@camera_axis 350 10 @anime 3 @layer 16 @glare 0.5 @fog 1')
put('field_texts', 'code_page_line.txt', b'// codepage 932\r\n@sky s 1 2')
put('text_file', 'codepage.txt', b'// codepage 932\r\n\x82\xa0\x82\xa2\r\n')
put('text_file', 'utf8_mark.txt', b'\xef\xbb\xbfcaf\xc3\xa9\n')
put('text_file', 'utf16le.txt', b'\xff\xfe' + 'Aé\u3042'.encode('utf-16-le'))
put('text_file', 'utf16be.txt', b'\xfe\xff' + 'Aé\u3042'.encode('utf-16-be'))
put('text_file', 'utf7.txt', b'+/v8-Hi')

# ---- the registry's text file ----
put('registry', 'settings.txt', (
    '; The current user\'s settings of zerin, one section per key.\n\n'
    '[Software\\HalvicorWorks\\zerin_1\\main]\n'
    '"Language"=dword:00000409\n"Name"=sz:"caf\\u00e9 \\"q\\""\n"Blob"=hex:01,02,ff\n'
    '"Multi"=hex(7):61,00,00,00,00,00\n').encode())

# ---- sound files: canonical and chunked WAVE, and the tests' MP3 fixtures ----
def wave(chunks):
    body = b'WAVE' + b''.join(cid + struct.pack('<I', len(c)) + c + (b'\0' if len(c) % 2 else b'') for cid, c in chunks)
    return b'RIFF' + struct.pack('<I', len(body)) + body
pcm = b''.join(struct.pack('<hh', (i * 700) % 20000 - 10000, (i * 300) % 16000 - 8000) for i in range(400))
fmt16 = struct.pack('<HHIIHH', 1, 2, 22050, 88200, 4, 16)
ext = struct.pack('<HHIIHHHHI', 0xFFFE, 2, 22050, 88200, 4, 16, 22, 16, 3) + bytes(
    [1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
put('sound', 'canonical.wav', wave([(b'fmt ', fmt16), (b'data', pcm)]))
put('sound', 'list_and_extensible.wav', wave([(b'LIST', b'INFOISFT\x05\0\0\0zerin'), (b'fmt ', ext), (b'data', pcm)]))
for mp3 in ['tone440_mono.mp3', 'tone_stereo_22k.mp3', 'vbr_tone_mono.mp3', 'vbr_tone_8k.mp3']:
    copy('sound', os.path.join('tests', 'data', 'sound', mp3))

# ---- pictures: BMP, TGA (plain and run-length), DDS, PPM, and small PNGs of the tests ----
bmp_rows = bytes([0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0])
put('image', 'small.bmp', b'BM' + struct.pack('<IHHIIiiHHIIiiII', 54 + 16, 0, 0, 54, 40, 2, 2, 1, 24, 0, 16, 0, 0, 0, 0) + bmp_rows)
put('image', 'small.tga', bytes([0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0]) + struct.pack('<HH', 2, 1) + bytes([32, 0x28]) +
    bytes([0, 0, 0xFF, 0x80, 0xFF, 0, 0, 0xFF]))
put('image', 'runs.tga', bytes([0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0]) + struct.pack('<HH', 4, 4) + bytes([24, 0x20]) +
    b''.join(bytes([0x83, r * 60, 0x40, 0xC0]) for r in range(4)))
dds = b'DDS ' + struct.pack('<7I', 124, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000, 4, 4, 8, 0, 3) + bytes(44) + \
    struct.pack('<8I', 32, 0x41, 0, 16, 0xF00, 0xF0, 0xF, 0xF000) + struct.pack('<5I', 0x401008, 0, 0, 0, 0)
dds += struct.pack('<16H', *([0xF123] * 16)) + struct.pack('<4H', *([0x8456] * 4)) + struct.pack('<H', 0x0789)
put('image', 'mips.dds', dds)
put('image', 'grey.ppm', b'P5\n3 2\n255\n' + bytes(range(0, 180, 30)))
for png in ['alpha_test.png', 'device_indexed_lit_depth.png', 'textured_quad_half_pixel.png', 'scissor.png']:
    copy('image', os.path.join('tests', 'data', 'golden', png))

# ---- language documents (CBOR; the build's English document is copied in by hand, see README) ----
def cbor(value):
    def head(major, n):
        if n < 24:
            return bytes([major << 5 | n])
        for size, code in ((1, 24), (2, 25), (4, 26), (8, 27)):
            if n < 1 << (8 * size):
                return bytes([major << 5 | code]) + n.to_bytes(size, 'big')
    if value is None:
        return bytes([0xF6])
    if isinstance(value, bool):
        return bytes([0xF5 if value else 0xF4])
    if isinstance(value, int):
        return head(0, value) if value >= 0 else head(1, -1 - value)
    if isinstance(value, float):
        return b'\xfb' + struct.pack('>d', value)
    if isinstance(value, str):
        data = value.encode()
        return head(3, len(data)) + data
    if isinstance(value, list):
        return head(4, len(value)) + b''.join(cbor(v) for v in value)
    return head(5, len(value)) + b''.join(cbor(k) + cbor(v) for k, v in value.items())
english = {'langid': 1033, 'caption': 'English', 'tag': 'en-US', 'codepage': 1252, 'wrap': [True, False],
           'space': 0.25, 'font': {'charset': 0, 'consolesize': 14, 'proportional': ['DejaVu Sans', {'face': 'Arial', 'weight': 700}]}}
put('language_document', 'settings.bin', cbor({'settings': {'1033': english, '2057': 1033, '3081': '1033'}}))
put('language_document', 'texts.bin', cbor({'settings': {'1041': dict(english, langid=1041, tag='ja-JP')},
                                            'system': ['a', 'b %s', None], 'product': {'title': 'Tale'}}))

# ---- model files: the tests' .x fixtures ----
for model in ['cube.x', 'skinned_strip.x', 'two_frames.x']:
    copy('model_file', os.path.join('tests', 'data', 'device', model))

# ---- model objects: the same fixtures, and the strip with the program's records (transform,
# events of both kinds, material names) and a texture "a.png" that the target writes beside it ----
for model in ['cube.x', 'skinned_strip.x', 'two_frames.x']:
    copy('model_object', os.path.join('tests', 'data', 'device', model))
with open(os.path.join(ROOT, 'tests', 'data', 'device', 'skinned_strip.x')) as f:
    strip = f.read()
records = ('template ObjectTransform {\n <DC2BED6E-02A4-41C5-98E9-A38269DE0459>\n'
           ' FLOAT sx; FLOAT sy; FLOAT sz; FLOAT rx; FLOAT ry; FLOAT rz; FLOAT tx; FLOAT ty; FLOAT tz;\n}\n'
           'template AnimationEvents {\n <46787183-A277-4CCB-B4FB-FA4ECA5676F6>\n'
           ' STRING animationSet; DWORD playbackType; DWORD nEvents; array DWORD events[nEvents][3];\n}\n'
           'template MeshMaterialName {\n <DC475F64-B932-4f21-95D2-9254B8D0157D>\n'
           ' DWORD nMaterials; array STRING names[nMaterials];\n}\n'
           'ObjectTransform { 1.0; 1.0; 1.0; 0.0; 30.0; 0.0; 0.5; 0.0; 0.0; }\n'
           'AnimationEvents { "Bend"; 1; 3; 10, 0, 3, 20, 1, 4, 30, 7, 99;; }\n'
           'AnimationEvents { "Lift"; 0; 1; 5, 2, 1;; }\n')
named = strip.replace('\nFrame Root', '\n' + records + '\nFrame Root', 1)
named = named.replace('    MeshMaterialList {', '    MeshMaterialName { 2; "Left", "Right"; }\n    MeshMaterialList {', 1)
named = named.replace('        0.0; 0.0; 0.0;;\n      }\n      Material Orange',
                      '        0.0; 0.0; 0.0;;\n        TextureFilename { "a.png"; }\n      }\n      Material Orange', 1)
assert named.count('ObjectTransform {') == 2 and 'a.png' in named and 'MeshMaterialName { 2' in named
put('model_object', 'strip_with_records.x', named.encode())

# ---- field maps: a material text, a NUL, then the model; the project's grotto stage as it ships,
# and the strip with its records under a text that names every kind of map, frames of "a.png" and
# the fading, water, stencil and second-layer materials ----
grotto = os.path.join(ROOT, 'data', 'mesh', 'map', 'grotto')
for piece in ['grotto_05a', 'grotto_14b', 'grotto_water01a']:
    with open(os.path.join(grotto, piece + '.txt'), 'rb') as t, open(os.path.join(grotto, piece + '.x'), 'rb') as x:
        put('field_map', piece + '.bin', t.read() + b'\0' + x.read())
every_map = (b'@material Left\n@trans 2.0 51\n@multi a.png 2 3\n@anime 3 0.5\n@normalmap a.png 0.1\n'
             b'@material Right\n@water 0.1 0.05\n@reflect\n@cubemap a.png\n@blend alpha\n@layer 15\n'
             b'@texture a.png\n@poket\n@material Orange\n@clip\n')
put('field_map', 'strip_every_map.bin', every_map + b'\0' + named.encode())
with open(os.path.join(ROOT, 'tests', 'data', 'device', 'cube.x'), 'rb') as f:
    put('field_map', 'cube_without_text.bin', f.read())

# ---- collision meshes: the shipped walkable area of the test field, a room with a pillar hole
# (shared corners, one material) and three faces on one edge, whose outline runs out ----
copy('collision_mesh', os.path.join('data', 'mesh', 'testfieldwayB.x'))


def floor_x(points, faces):
    text = 'xof 0303txt 0032\nMesh Floor {\n %d;\n' % len(points)
    text += ',\n'.join(' %g;%g;%g;' % p for p in points) + ';\n %d;\n' % len(faces)
    text += ',\n'.join(' 3;%d,%d,%d;' % f for f in faces) + ';\n'
    text += ' MeshMaterialList { 1; %d; %s;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }\n}\n' % (
        len(faces), ', '.join('0' for _ in faces))
    return text.encode()


room_points, room_faces = [], []
for i in range(3):
    for j in range(3):
        if i == 1 and j == 1:
            continue
        corners = []
        for x, z in ((i, j), (i, j + 1), (i + 1, j + 1), (i + 1, j)):
            p = (2.0 * x, 0.0, 2.0 * z)
            if p not in room_points:
                room_points.append(p)
            corners.append(room_points.index(p))
        a, b, c, d = corners
        room_faces += [(a, b, c), (a, c, d)]
put('collision_mesh', 'room_with_pillar.x', floor_x(room_points, room_faces))
put('collision_mesh', 'book.x', floor_x([(0, 0, 0), (0, 0, 2), (2, 0, 2), (-2, 0, 1), (1, 1, 1)],
                                        [(0, 1, 2), (1, 0, 3), (0, 1, 4)]))

# ---- the cursor table: two 360-byte records, the system arrow and a two-shape sheet ----
def cursor_record(name, picture, width, height, animations):
    record = name.encode('utf-16-le').ljust(64, b'\0') + picture.encode('utf-16-le').ljust(32, b'\0')
    record += struct.pack('<ii', width, height)
    record += b''.join(struct.pack('<ii', shape % 5, shape % 7) for shape in range(16))
    record += b''.join(struct.pack('<iI', *animations.get(shape, (1, 0))) for shape in range(16))
    return record
put('cursor_table', 'two_sets.dat', cursor_record('System', '*', 0, 0, {}) +
    cursor_record('Glove', 'glove.png', 32, 32, {0: (4, 120), 1: (2, 250)}))

# ---- the name plates: 136-byte records (name, format, x offset, style); a cut last record ----
def name_plate(name, form, x_offset, style):
    return name.encode('utf-16-le').ljust(64, b'\0') + form.encode('utf-16-le').ljust(64, b'\0') + \
        struct.pack('<ii', x_offset, style)
put('name_plates', 'three.dat', name_plate('*', '%s', 0, 0) + name_plate('Narrator', '- %s -', 1, 1) +
    name_plate('Odrin', '%d%s', -1, 2) + name_plate('Cut', '%s', 0, 0)[:70])

# ---- save files (inflated file form): header, data block ('SCR ' section, then a game-state
# tree), extra block; the older 208-byte header; a form without its blocks ----
def scr_section(variables):
    body = b''.join(name + b'\0' + struct.pack('<II', a, b) for name, (a, b) in variables)
    return b'SCR ' + struct.pack('<II', 1, 12 + len(body)) + body
def save_form(header, data, extra):
    blocks = struct.pack('<I', len(data)) + data + struct.pack('<I', len(extra)) + extra
    return struct.pack('<I', len(header) + len(blocks)) + header[4:] + blocks
title = 'Chapter \u00e9'.encode('utf-16-le')
current = struct.pack('<III', 0, 6, 1) + struct.pack('<I', 0x01020003) + b'zerin_1'.ljust(64, b'\0') + \
    title.ljust(128, b'\0') + b'story'.ljust(32, b'\0') + b'top'.ljust(32, b'\0')
old = struct.pack('<III', 0, 5, 1) + bytes(4) + b'zerin_1'.ljust(64, b'\0') + b'Caf\xe9'.ljust(64, b'\0') + \
    b'old_story'.ljust(32, b'\0') + b'start'.ljust(32, b'\0')
state = bytes([0x0C, 0x11, 0x22, 0x33, 0x80])
put('save_file', 'current.sav', save_form(current, scr_section([(b'Flag', (1, 0)), (b'Gold', (500, 0)),
                                                                  (b'Ratio', (0, 0x3FF00000))]) + state,
                                          struct.pack('<III', 1, 9, 0)))
put('save_file', 'old.sav', save_form(old, scr_section([(b'A', (7, 0))]), b''))
put('save_file', 'header_only.sav', struct.pack('<I', 272) + current[4:])

# ---- script files: the project's own scripts and a chunk with the language's constructs (the
# precompiled seed is written by the target itself, see README) ----
for script in ['_global.scb', 'start.scb']:
    copy('script_chunk', os.path.join('data', 'script', script))
put('script_chunk', 'constructs.scb', b'''local t = {1, 2.5, "s", x = {y = true}, [3] = nil}
local function f(a, ...) local n = select('#', ...) return a and n or -n end
for i = 1, 10, 2 do t[#t + 1] = i % 3 == 0 and "x" .. i or i ^ 2 end
for k, v in pairs(t) do if type(v) == "table" then break elseif v ~= nil then t[k] = nil end end
while false do end repeat local u = 1 until u
return function() return f(1, 2, 3), t, not nil, #"len", [[long
string]] end
''')

# ---- the battle's tagged tables: a configuration array (one element of each kind, the section
# checkers at their ids), a text table (categories of texts and variant lists) and parameters ----
def tstr(text):
    data = text.encode()
    return bytes([0x17, len(data)]) + data
checkers = {84, 101, 106, 116, 126, 144, 154, 160, 164, 181, 186, 193, 205, 224, 227, 232, 236, 247}
config = bytes([0x08]) + b'\x46' + struct.pack('<d', 0.5) + b'\x36' + struct.pack('<f', 2.5) + tstr('x') + \
    bytes([0x14, 0xF9, 0x02, 0x03, 0x08, 0x14, 0x01, 0x80])
for entry in range(7, 248):
    config += b'\x35' + struct.pack('<I', 0xFEEBBEEF) if entry in checkers else bytes([0x14, entry % 128])
put('battle_tables', 'config.tdl', config + b'\x80')
put('battle_tables', 'texts.tdl', bytes([0x09]) + tstr('1') + bytes([0x09]) + tstr('10') + tstr('Hello') +
    tstr(' -3') + bytes([0x08]) + tstr('a') + bytes([0x01]) + tstr('b \u3042') + bytes([0x80, 0x80]) +
    tstr('2') + bytes([0x09]) + tstr('7') + tstr('Caf\u00e9') + bytes([0x80, 0x80]))
# battle parameters: numbers, weighted rows (split weights, a "nan" weight) and a prefix key
put('battle_tables', 'params.tdl', bytes([0x09]) + tstr('5') + bytes([0x09]) + tstr('ratio') + b'\x36' +
    struct.pack('<f', 0.25) + tstr('deliverable') + bytes([0x08, 0x09]) + tstr('2.5') +
    bytes([0x08, 0x14, 101, 0x14, 102, 0x80, 0x80, 0x09]) + tstr('nan') + bytes([0x14, 3]) + tstr('1') +
    bytes([0x14, 4, 0x80, 0x80, 0x80]) + tstr('12a') + bytes([0x09, 0x80, 0x80]))

# ---- sprite files: one of each layout, their textures naming the target's picture "a.png" ----
def sprite(magic, parts, animations, anchors=(), transforms=()):
    gen = int(magic[3:])
    head = magic.encode() + struct.pack('<4h', 1, len(parts), len(anchors), len(animations))
    table_at = len(head)
    body = bytearray(head + (bytes(24) if gen == 5 else b''))
    sections = [len(body)]
    body += b'a.png'.ljust(252, b'\0') + struct.pack('<i', 0)
    sections.append(len(body))
    for cell in anchors:
        if gen == 3:
            body += struct.pack('<2i', *(list(cell) + [0x7FFF7FFF] * 2)[:2])
        else:
            body += struct.pack('<i', len(cell)) + b''.join(struct.pack('<i', p) for p in cell)
    sections.append(len(body))
    for part in parts:
        body += struct.pack('<2H6h', *part)
    sections.append(len(body) if transforms else 0)
    if transforms:
        body += struct.pack('<i', len(transforms))
        for t in transforms:
            body += struct.pack('<2H6f', *t)
    sections.append(len(body))
    records = len(body)
    body += bytes(36 * len(animations))
    for i, (name, script) in enumerate(animations):
        body[records + 36 * i:records + 36 * i + 32] = name.encode().ljust(32, b'\0')
        body[records + 36 * i + 32:records + 36 * i + 36] = struct.pack('<2H', len(body), len(script))
        body += script.encode()
    if gen == 5:
        body[table_at:table_at + 24] = struct.pack('<6i', sections[0] - table_at, *sections)
    return bytes(body)

square = [(0, 1, 0, 0, 2, 2, -1, -1), (0, 2, 0, 0, 1, 2, 0, -2), (0, 2, 1, 0, 1, 2, 0, 0)]
put('sprite_file', 'spa2.spr', sprite('SPA2', square, [('walk', 's50p1,2-2a(click)'), ('Wait', 'p2 m10,-4')]))
put('sprite_file', 'spa3.spr', sprite('SPA3', square, [('a', 'p1-2m4,4p1')], anchors=[(), (0x00020001,), (1, 2)]))
put('sprite_file', 'spx4.spr', sprite('SPX4', square, [('fly', 's10p1-2m1.5,2,-0.25'), ('x', 'p1,2x!')],
                                      anchors=[(), (5, 6, 7)]))
put('sprite_file', 'spa5.spr', sprite('SPA5', square, [('t', 'p1b2z'), ('loop', 's0p1-2')], anchors=[(9,)],
                                      transforms=[(2, 1, 0.5, 0.25, 0.125, 2.0, 3.0, 4.0), (1, 1, 9, 9, 9, 9, 9, 9)]))

# ---- an item container's stored form: a limit, a worn weapon with a level and an append, a
# stack with a rot, an element that is no array ----
put('item_tables', 'belongings.tdl', bytes([0x08, 0x15, 0x28, 0x08, 0x14, 0x64, 0x15, 0x57, 0x14, 0x0A, 0x14, 0xFE,
    0x14, 0x03, 0x04, 0x80, 0x08, 0x24, 0x90, 0x01, 0x05, 0x14, 0x03, 0x36]) + struct.pack('<f', 0.5) +
    bytes([0x80]) + tstr('x') + bytes([0x80]))

# ---- the build table's stored form: an object of race numbers, a full entry, a second name of
# the same key, a real and a number written as text, a member that is no array ----
put('build_table', 'builds.tdl', bytes([0x09, 0x17, 0x01, 0x35, 0x08, 0x14, 0x01, 0x14, 0x02, 0x14, 0x03, 0x14, 0x04,
    0x14, 0x05, 0x14, 0x06, 0x80, 0x17, 0x02, 0x30, 0x35, 0x08, 0x14, 0x07, 0x80, 0x17, 0x02, 0x2D, 0x39, 0x08, 0x46]) +
    struct.pack('<d', 2.5) + tstr('12') + bytes([0x80, 0x17, 0x01, 0x38, 0x14, 0x01, 0x80]))

# ---- a game-state tree: a member no reader knows, "inf", tables as byte strings (an odd pair
# map, trailing nulls, a belongings limit), a status and a battle backup, and "dung2" with
# reservations of two kinds ----
def tbin(data):
    return bytes([0x1A, len(data)]) + data
game_tree = (bytes([0x09]) + tstr('zz') + bytes([0x14, 0x01]) +
    tstr('inf') + bytes([0x08, 0x03, 0x14, 0x07, 0x14, 0x02, 0x14, 0x01, 0x02, 0x80]) +
    tstr('ivalue') + tbin(bytes([0x08, 0x14, 0x05, 0x01, 0x01, 0x80])) +
    tstr('cvalet') + tbin(bytes([0x08, 0x14, 0x03, 0x14, 0x04, 0x14, 0x09, 0x80])) +
    tstr('items') + tbin(bytes([0x08, 0x15, 0x28, 0x80])) +
    tstr('status') + tbin(bytes([0x08, 0x08, 0x14, 0x02, 0x80, 0x80])) +
    tstr('dung2') + bytes([0x08, 0x14, 0x05, 0x01, 0x02, 0x04, 0x05, 0x04, 0x01, 0x04, 0x01,
                           0x08, 0x08, 0x14, 0x01, 0x80, 0x14, 0x01, 0x08, 0x14, 0x04, 0x14, 0x05, 0x80,
                           0x14, 0x03, 0x08, 0x14, 0x06, 0x80, 0x80, 0x80]) +
    tstr('battle') + tbin(bytes([0x09]) + tstr('turn') + bytes([0x14, 0x03, 0x80])) + bytes([0x80]))
put('game_state', 'tree.tdl', game_tree)

# ---- floor objects from the battle's backup: a trap with every key, a lying item (a stack of
# three) with a hold of nine values, and one whose values have the wrong shapes ----
put('floor_objects', 'trap.tdl', bytes([0x09]) + tstr('unit') + bytes([0x34, 0, 0, 0, 0x20]) + tstr('race') +
    bytes([0x14, 0x30]) + tstr('x') + bytes([0x14, 0x07]) + tstr('z') + bytes([0x14, 0x01]) + tstr('no') +
    bytes([0x34, 0x03, 0, 0, 0x80]) + tstr('ext') + bytes([0x03]) + tstr('rem') + bytes([0x14, 0x04, 0x80]))
put('floor_objects', 'item_hug.tdl', bytes([0x09]) + tstr('x') + bytes([0x14, 0x05]) + tstr('item') +
    bytes([0x08, 0x34, 0x01, 0x00, 0x00, 0x02, 0x14, 0x10, 0x14, 0x03, 0x80]) + tstr('hug2') +
    bytes([0x08] + [0x14, 0x02] * 9 + [0x80, 0x80]))
put('floor_objects', 'wrong_shapes.tdl', bytes([0x09]) + tstr('x') + tstr('far') + tstr('rem') + bytes([0x46]) +
    struct.pack('<d', 1e300) + tstr('item') + bytes([0x14, 0x01]) + tstr('hug2') + bytes([0x08]) + tstr('a') +
    bytes([0x80, 0x80]))
# ---- enemy records ("npc"): every element with two carried items, the older single-item form,
# elements of the wrong kinds, and a root that is no array ----
put('enemy_record', 'two_items.tdl', bytes([0x08, 0x14, 0x03, 0x14, 0x05]) + b'\x46' + struct.pack('<d', 12.5) +
    bytes([0x04, 0x14, 0x22, 0x08, 0x08, 0x14, 0x64, 0x15, 0x05, 0x14, 0x03, 0x80, 0x08, 0x24]) +
    struct.pack('<h', 400) + bytes([0x04, 0x14, 0x02, 0x80, 0x80, 0x14, 0x07, 0x14, 0x09, 0x80]))
put('enemy_record', 'single_item.tdl', bytes([0x08, 0x14, 0x01, 0x14, 0x01, 0x14, 0x0A, 0x24]) +
    struct.pack('<h', 400) + bytes([0x04, 0x80]))
put('enemy_record', 'wrong_kinds.tdl', bytes([0x08]) + tstr('5') + bytes([0x01, 0x03, 0x08, 0x14, 0x07, 0x80]) +
    tstr('x') + bytes([0x08, 0x14, 0x64, 0x08, 0x80, 0x80, 0x09, 0x80, 0x34]) + struct.pack('<i', -5) +
    b'\x46' + struct.pack('<d', float('nan')) + bytes([0x80]))
put('enemy_record', 'object_root.tdl', bytes([0x09]) + tstr('level') + bytes([0x14, 0x09, 0x80]))
# A save whose tree loads, with a save point of one record.
put('save_file', 'loadable.sav', save_form(current, scr_section([(b'Flag', (1, 0)), (b'Gold', (500, 0))]) + game_tree,
                                           struct.pack('<III', 1, 3, 1) + struct.pack('<ii', 2, -1)))

# ---- slot thumbnails: a 2 x 2 24-bit bitmap with the 132-byte block (slot 0) between its headers
# and its pixels; version 3 (UTF-16 title) and version 2 (narrow title) ----
def thumbnail_block(version, slot, flags, title):
    head = b'MKSP' + struct.pack('<IIII', 132, version, slot, flags) + title.ljust(108, b'\0')
    return head + struct.pack('<I', zlib.crc32(head))
def thumbnail(block):
    pixels = bytes([0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0, 0])
    offset = 54 + len(block)
    headers = b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset) + \
        struct.pack('<IiiHHIIiiII', 40, 2, 2, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    return headers + block + pixels
put('save_thumbnail', 'wide_title.bmp', thumbnail(thumbnail_block(3, 0, 1, '{Night/yoru}\r\n[c]falls'.encode('utf-16-le'))))
put('save_thumbnail', 'narrow_title.bmp', thumbnail(thumbnail_block(2, 0, 0, b'Caf\xe9')))

# ---- floor backups of the fuzz target's 5 x 3 hand-made floor (two one-block rooms, cells
# '#####', '#1.2#', '#####'): radar words set, with and without tip rooms ----
def floor_backup(radar, tip_rooms):
    blocks = b''.join(struct.pack('<15i', 3, r, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1) for r in (1, 2))
    rooms = struct.pack('<i', 2) + struct.pack('<4i', 0, 0, 1, 1) + struct.pack('<4i', 1, 0, 1, 1)
    cells = b''
    for i, c in enumerate('#####' '#1.2#' '#####'):
        kind, room, flag = {'#': (1, 0, 0), '.': (2, -1, 1), '1': (3, 1, 1), '2': (3, 2, 1)}[c]
        cells += struct.pack('<iiiBI', 0, kind, room, flag, radar.get(i, 0)) + bytes(8)
    tips = struct.pack('<i', len(tip_rooms)) + b''.join(struct.pack('<4i', *r) for r in tip_rooms)
    return (struct.pack('<iiii', 1, 2, 1, 2) + blocks + rooms + struct.pack('<iii', 5, 3, 15) + cells + tips)
put('floor_backup', 'explored.bin', floor_backup({6: 3, 7: 1, 8: 6}, [(1, 1, 1, 1), (3, 1, 1, 1)]))
put('floor_backup', 'no_tip_rooms.bin', floor_backup({}, []))
put('floor_backup', 'cut_short.bin', floor_backup({7: 1}, [])[:200])
# ---- read-text and choice records (user files 900 and 901): u32 entry count; per entry the
# script name in UTF-16 with a 16-bit 0, then the page bits (u32 count, bytes) or the choice
# points (u32 count; per point a u32 value count and the values) ----
def record_name(name):
    return name.encode('utf-16-le') + b'\0\0'
put('records', 'read_record.dat', struct.pack('<I', 2) +
    record_name('ch01.scb') + struct.pack('<I', 2) + bytes([0x00, 0x02]) +
    record_name('ch02.scb') + struct.pack('<I', 1) + bytes([0x01]))
put('records', 'choice_record.dat', struct.pack('<I', 2) +
    record_name('ch01.scb') + struct.pack('<IIIII', 2, 0, 2, 7, 3) +
    record_name('ch02.scb') + struct.pack('<III', 1, 1, 0xFFFFFFFF))

# ---- title data: the same bytes are read as name, balloon and page data, as the flag file and
# as an item layout and animation file beside the picture "title\a" the target writes ----
def title_name_records(names):
    return b''.join(n.encode() + bytes(64 - len(n)) for n in names)
def title_layout(image, columns, rows, arrangement, seen, page, first_left=0, id_=1):
    def text(t):
        return t.encode() + bytes(32 - len(t))
    return (struct.pack('<i', id_) + text(image) + text('*') + text('') +
            struct.pack('<12i', 0, 3, columns, rows, columns * rows, arrangement, 40, 30, 50, 40, 100, 60) +
            struct.pack('<6i', 13, 9, 0, 0, -3, 2) + text('*') + text('open') +
            struct.pack('<4i', first_left, 100, seen, page))
def title_anim(id_, kind, curve):
    return struct.pack('<iifffiii4f', id_, 3, 0.0, 1.5, 0.0, kind, curve, 0, 1.0, 2.0, 0.5, 0.25)
put('title_data', 'names.dat', title_name_records(['alpha', 'beta+gamma', '*lock+delta', 'n1+n2+n3+n4+n5+n6+n7+n8+n9']))
put('title_data', 'flag_plain.dat', struct.pack('<II', 0, 0) + b'a\0c\0e\0b\0a\0')
put('title_data', 'flag_mode2.dat', struct.pack('<II', 2, 0x1234) + bytes(range(40)))
# Two layout records (504 bytes), then animation records from byte 528 (11 records of 48).
put('title_data', 'layout_grid.dat', title_layout('a', 4, 3, 1, -1, 0) + title_layout('a', 3, 3, 3, 2, -2, id_=2) +
    bytes(24) + title_anim(1, 1, 3) + title_anim(2, 4, 22))
# An odd size: the target shows page 1, so the seen-conditioned cells read their name indices.
put('title_data', 'layout_seen.dat', title_layout('*', 6, 1, 2, 1, 0, first_left=0) + title_layout('a', 2, 2, 0, -1, 0) + b'\1')

# ---- staff roll files: 265-byte records (type, value, alignment letter, 256-byte text) beside
# the picture "a" the target writes ----
def staff_record(kind, value, align=b'\0', text=b''):
    return struct.pack('<ii', kind, value) + align + text + bytes(256 - len(text))
put('staff_roll', 'roll.dat', staff_record(0, 0) + staff_record(1, 30000) + staff_record(23, 1000, text=b'a') +
    staff_record(10, 0, b'C', b'Zerin') + staff_record(100, 40) + staff_record(12, 0, b'L', b'Story') +
    staff_record(13, 0, b'R', b'The team') + staff_record(20, 0, text=b'a') + staff_record(26, 500, text=b'a') +
    staff_record(14, 0, b'Q', b'odd') + staff_record(101, 720))
# A start after the music time, a missing picture, an unknown type and a second closing record.
put('staff_roll', 'errors.dat', staff_record(0, 5000) + staff_record(1, -100) + staff_record(21, 0, text=b'none') +
    staff_record(7, 0) + staff_record(101, 0) + staff_record(101, 10) + staff_record(25, 0, text=b'a'))
# No height at all, and a text filling its field.
put('staff_roll', 'flat.dat', staff_record(1, 4000) + staff_record(22, 0, text=b'a') + staff_record(11, 0, b'C', b'w' * 256))

# ---- update server replies: a status, key lines and a last "signature=" line (the seeds'
# signatures verify with no key) ----
release = (b'name=Zerin\nmajor=1\nminor=5\nrevision=2\n'
           b'file=https://updates.example/zerin/setup.exe\nsha256=' + b'ab' * 32 + b'\n'
           b'file=https://updates.example/zerin/data.pak\nsha256=' + b'0F' * 32 + b'\n'
           b'exec=bin/setup.exe\n')
put('update_reply', 'release.txt', b'101\n' + release + b'signature=' + b'A' * 86 + b'==\n')
put('update_reply', 'no_update.txt', b'100\n')
put('update_reply', 'odd_keys.txt', b'101 newer\r\nNAME=x\r\nnames=y\nname =z\nExec=../x\nmajor=-70000\n'
    b'file=http://h\nsha256=zz\nsignature=!!\n')

# ---- the key configuration (user file 910): three arrays of commands, zeros and binding words;
# the defaults, one command alone, and a root of two arrays ----
def tsigned(v):
    if v == 0:
        return bytes([0x04])
    if -128 <= v <= 127:
        return bytes([0x14]) + struct.pack('<b', v)
    if -32768 <= v <= 32767:
        return bytes([0x24]) + struct.pack('<h', v)
    return bytes([0x34]) + struct.pack('<i', v)
def key_file(commands, values, arrays=3):
    body = bytes([0x08, 0x08]) + b''.join(tsigned(c) for c in commands)
    body += bytes([0x88]) + b''.join(bytes([0x05]) for _ in commands)
    if arrays == 3:
        body += bytes([0x88]) + b''.join(tsigned(v) for v in values)
    return body + bytes([0x80, 0x80])
key_defaults = [(-1, 0x28272625), (-2, 0), (1, 0x2A2), (2, 0x10D), (3, 0x320), (4, 0), (5, 0x5A0), (6, 0x409),
                (6, 0x409), (7, 0x320), (8, 0x24), (9, 0x623), (10, 0x721), (11, 0x22), (12, 0x2D), (13, 0x2E),
                (14, 0)] + [(100 + i, 0x31 + i) for i in range(9)] + [(109, 0x30)]
put('key_config', 'defaults.dat', key_file([c for c, _ in key_defaults], [v for _, v in key_defaults]))
put('key_config', 'only_menu.dat', key_file([2], [0x346]))
put('key_config', 'two_arrays.dat', key_file([2], [0x346], arrays=2))

# ---- the variable viewer's list: the shipped file and one in UTF-16 ----
copy('variable_list', 'data/script/_variable.esc')
put('variable_list', 'wide.esc', '[variables]\r\nFlag1 // a comment\r\nend\r\nLate\r\n'.encode('utf-16-le'))

# ---- character models: the tests' mesh, motion and expression fixtures, a looping motion with
# model curves and events, user data ----
for name in ('fixture.mesh.json', 'wave.anim.json', 'smile.expr.json', 'broken.mesh.json'):
    copy('character_model', os.path.join('tests', 'data', 'model', name))
put('character_model', 'loop.anim.json', b'{"Duration": 1, "Loop": true, "FadeInTime": 0, "Curves": ['
    b'{"Target": "Model", "Id": "EyeBlink", "Keys": [{"Time": 0, "Value": 1, "Curve": "InverseStep"}, {"Time": 0.5, "Value": 0}]},'
    b'{"Target": "Model", "Id": "LipSync", "Keys": [{"Time": 0, "Value": 0, "Curve": "Bezier", "Handles": [0.2, 1, 0.8, 1]}, {"Time": 1, "Value": 0}]}],'
    b'"Events": [{"Time": 0, "Value": "start"}, {"Time": 0.9, "Value": "late"}]}')
put('character_model', 'user.json', b'{"UserData": [{"Target": "ArtMesh", "Id": "Face", "Value": "blush"}]}')

# ---- range definitions "btRange": an object of ranges by decimal id, each an object of shapes
# (arrays) or borrowings (objects) by decimal size ----
def tdl_int(value):
    if value == 0:
        return bytes([0x04])
    for width, fmt in ((1, '<b'), (2, '<h'), (3, '<i')):
        try:
            return bytes([0x04 | (width << 4)]) + struct.pack(fmt, value)
        except struct.error:
            pass
    return bytes([0x44]) + struct.pack('<q', value)


def tdl_key(text):
    data = text.encode()
    return bytes([0x17, len(data)]) + data


def tdl_array(items):
    return bytes([0x08]) + b''.join(items) + bytes([0x80])


def tdl_object(members):
    return bytes([0x09]) + b''.join(tdl_key(k) + v for k, v in members) + bytes([0x80])


def shape(flags, *lists):
    return tdl_array([tdl_int(flags)] + [tdl_array([tdl_int(v) for v in cells]) for cells in lists])


def borrow(**members):
    return tdl_object([(k, tdl_int(v)) for k, v in members.items()])


put('range_table', 'shapes.tdl', tdl_object([
    ('570425345', tdl_object([('1', shape(512, [0, -1], [1, -1])), ('2', shape(512, [0, -1, 1, -1], [2, -1]))])),
    ('570425346', tdl_object([('1', shape(0x20900, [0, -1, 0, -2], [1, -1, 2, -2]))])),
    ('570425347', tdl_object([('1', shape(0x8F00, [-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1, 0, 0]))])),
    ('100', tdl_object([('1', shape(0x11000, [0, -1])), ('2', shape(0)), ('3', shape(1, [1]))])),
]))
put('range_table', 'borrowings.tdl', tdl_object([
    ('1', tdl_object([('1', borrow(id=2)), ('2', borrow(id=3, volume=1, option=3))])),
    ('2', tdl_object([('1', borrow(id=3, volume=2, option=1))])),
    ('3', tdl_object([('1', shape(0x600, [0, 0, 1, 0, 0, 1, 1, 1, 3, 3])), ('2', shape(0x300, [0, 0, 1, 1, 2, 2]))])),
    ('4', tdl_object([('1', borrow(id=5)), ('2', borrow(id=4, volume=1))])),
    ('5', tdl_object([('1', borrow(id=4))])),
]))

# ---- the web control's pages: the shipped page, one with every kind of box, list and picture
# the reader draws, one that links its own bytes as a style sheet, and pages the limits refuse ----
copy('html_page', 'data/doc/lang_en-US/index.html')
put('html_page', 'boxes.html', b'<html><head><title>Boxes</title><style>body{margin:4px;background:#123 url(a.png) repeat-x}'
    b' .b{border:3px solid red;padding:2px;float:left;width:40%} td{border:1px dotted #0f0}</style></head><body>'
    b'<h1 style="text-decoration:underline">News</h1><p class=b>A <a href="more.html">link</a> and '
    b'<a href="https://example.org/" target="_blank">another</a>.<img src="a.png" width=20 height=10></p>'
    b'<ul><li>one<li>two</ul><ol><li>three</ol><table><tr><td>1<td colspan=2>2<tr><td>3</table>'
    b'<p style="font-size:2000px;margin-left:-99999px;background:url(huge.png) no-repeat">far</p><br><hr></body></html>')
put('html_page', 'self_sheet.css', b'<link rel="stylesheet" href="self.css">p{color:blue;background-image:url(a.png)}'
    b'<p>styled by itself</p>')
put('html_page', 'deep.html', b'<div>' * 200)
put('html_page', 'broken.html', b'<p <b>unclosed <table><td>cell</tr></b><a href=x.png>x<!-- never closed')

# ---- motion definitions "btMotion": an object of actions by decimal id, each an object of
# variants by decimal kind, each an array: options, animation name, then entries [code, args...] ----
def tdl_real(value):
    return bytes([0x46]) + struct.pack('<d', value)


def tdl_word(value):
    return bytes([0x35]) + struct.pack('<I', value)


def tdl_text(text):
    data = text.encode()
    return bytes([0x17, len(data)]) + data


put('btmotion', 'motions.tdl', tdl_object([
    ('12', tdl_object([
        ('0', tdl_array([tdl_int(1), tdl_text('ATTACK'),
                         tdl_array([tdl_word(0x200), tdl_real(0.5)]),
                         tdl_array([tdl_word(0x10003), tdl_text('se001'), tdl_real(0.8)]),
                         tdl_array([tdl_word(0x30002), tdl_int(3), tdl_int(0)]),
                         tdl_array([tdl_word(0x400)]),
                         tdl_array([tdl_word(0x600001), tdl_real(0.3)]),
                         tdl_array([tdl_word(0x180080)]),
                         tdl_array([tdl_word(0x105), tdl_int(7), tdl_text('2'), tdl_int(0)])])),
        ('3', tdl_array([tdl_text('MAGIC'), tdl_array([tdl_word(0x80009)]), tdl_array([tdl_word(0x1012)])])),
    ])),
    (' -4', tdl_object([('0', tdl_array([tdl_array([tdl_word(0x800), tdl_text('x')]),
                                         tdl_array([tdl_word(0x1F)]), tdl_array([tdl_word(0x80)])]))])),
    ('x', tdl_int(5)),
]))
put('btmotion', 'not_object.tdl', tdl_array([tdl_int(1), tdl_array([tdl_word(0x200)])]))

# ---- the battle's section of a save: every key with its values (a unit, a trap and a stone on
# the floor, the floor-wide records, a queue, the generators), one of a floor built from a size,
# and one whose values have the wrong kinds and sizes ----
def tdl_bool(value):
    return bytes([0x03 if value else 0x02])


def tdl_u64(value):
    return bytes([0x45]) + struct.pack('<Q', value)


def tdl_binary(data):
    return bytes([0x1A, len(data)]) + data


section_units = tdl_array([
    tdl_object([('unit', tdl_int(0x20000001)), ('race', tdl_int(10)), ('x', tdl_int(1)), ('z', tdl_int(1)),
                ('dir', tdl_int(2)), ('seeds', tdl_u64(0x1234)), ('type', tdl_int(1)),
                ('general', tdl_array([tdl_int(0)]))]),
    tdl_object([('unit', tdl_int(0x20000002)), ('race', tdl_int(10)), ('x', tdl_int(4)), ('z', tdl_int(4)),
                ('type', tdl_int(0x100)), ('npc', tdl_binary(tdl_array([tdl_int(3)])))])])
section_lowers = tdl_array([
    tdl_object([('unit', tdl_int(0x20000003)), ('race', tdl_int(0x30)), ('x', tdl_int(2)), ('z', tdl_int(2)),
                ('ext', tdl_bool(True)), ('rem', tdl_int(3))]),
    tdl_object([('unit', tdl_int(0x20000004)), ('race', tdl_int(0x40)), ('x', tdl_int(-1)), ('z', tdl_int(900))])])
section_common = [
    ('turn', tdl_array([tdl_int(6), tdl_int(5), tdl_bool(False), tdl_bool(True), tdl_int(2), tdl_int(6), tdl_int(5),
                        tdl_int(1)])),
    ('general', tdl_array([tdl_word(0x30004), tdl_int(0), tdl_int(12), tdl_int(0), tdl_int(0x11), tdl_bool(True),
                           tdl_bool(False), tdl_int(3), tdl_bool(True), tdl_int(2), tdl_int(-7), tdl_word(0x301)])),
    ('gacnd', tdl_array([tdl_array([tdl_int(4), tdl_int(-2)]), tdl_array([tdl_int(0x10), tdl_word(0x80000000)])])),
    ('alert', tdl_array([tdl_int(5), tdl_real(0.5), tdl_int(2)])),
    ('anacoustic', tdl_array([tdl_int(1), tdl_int(1), tdl_int(0)])),
    ('loss', tdl_array([tdl_int(1)])),
    ('hi', tdl_array([tdl_int(0), tdl_int(0x20000001), tdl_int(0x20000002)])),
    ('radar', tdl_binary(b'')),
    ('result', tdl_binary(tdl_array([tdl_int(1), tdl_int(2)]))),
    ('lyki', tdl_array([tdl_int(3), tdl_int(9)])),
    ('lyriki', tdl_array([tdl_int(-4)])),
    ('dkfh', tdl_array([tdl_real(0.25), tdl_int(3)])),
    ('stw', tdl_array([tdl_int(2)])),
    ('seeds', tdl_binary(bytes(range(1, 17)))),
    ('reloc', tdl_u64(1)), ('rlocate', tdl_u64(2)), ('ritem', tdl_u64(0x1234567890abcdef)), ('rtrap', tdl_u64(4)),
    ('rbomb', tdl_u64(77)),
    ('renemy', tdl_array([tdl_u64(5), tdl_u64(6)])),
    ('racqs', tdl_array([tdl_u64(7), tdl_u64(8), tdl_u64(9), tdl_u64(10)])),
    ('marker', tdl_binary(tdl_array([tdl_int(0x20000002)])))]
put('battle_section', 'whole.tdl', tdl_object(section_common + [('units', section_units), ('lowers', section_lowers)]))
put('battle_section', 'sized_floor.tdl', tdl_object([
    ('turn', tdl_array([tdl_int(1), tdl_int(1)])),
    ('stratum', tdl_object([('type', tdl_int(2)), ('ver', tdl_int(2)), ('name', tdl_text('')), ('x', tdl_int(9)),
                            ('z', tdl_int(7))])),
    ('units', tdl_array([])), ('lowers', tdl_array([]))]))
put('battle_section', 'wrong_kinds.tdl', tdl_object([
    ('turn', tdl_text('x')), ('general', tdl_object([])), ('gacnd', tdl_array([tdl_array([tdl_int(1)])])),
    ('dkfh', tdl_array([tdl_real(float('nan')), tdl_real(float('inf'))])), ('hi', tdl_array([tdl_int(0)])),
    ('seeds', tdl_binary(bytes(15))), ('racqs', tdl_array([tdl_int(1)] * 40)), ('renemy', tdl_int(4)),
    ('stratum', tdl_object([('type', tdl_int(2)), ('x', tdl_int(32767)), ('z', tdl_int(32767))])),
    ('units', tdl_array([tdl_int(1), tdl_object([('race', tdl_int(10)), ('x', tdl_int(1 << 30))])])),
    ('lowers', tdl_array([tdl_object([('x', tdl_real(float('nan')))])]))]))
