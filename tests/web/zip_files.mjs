// SPDX-License-Identifier: GPL-3.0-or-later
// Zip archives made and taken apart with Node's zlib, for the workbook tests
// and bench/compare_workbook_readers.mjs.
import zlib from 'node:zlib';

const bytes = (s) => (typeof s === 'string' ? Buffer.from(s, 'latin1') : s);

// A zip archive of entries {name, data (bytes or latin1 string), stored,
// compressed (the compressed bytes as given), size/crc/flags (what the
// directory claims instead of the truth)}.
export function zip(entries) {
  const locals = [];
  const directory = [];
  let offset = 0;
  for (const e of entries) {
    const name = Buffer.from(e.name, 'latin1');
    const data = e.data === undefined ? null : bytes(e.data);
    const packed = e.compressed ?? (e.stored ? data : zlib.deflateRawSync(data));
    const fields = {
      method: e.stored ? 0 : 8,
      flags: e.flags ?? 0,
      crc: e.crc ?? zlib.crc32(data),
      size: e.size ?? data.length,
      packed: packed.length,
    };
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(fields.flags, 6);
    local.writeUInt16LE(fields.method, 8);
    local.writeUInt32LE(fields.crc, 14);
    local.writeUInt32LE(fields.packed, 18);
    local.writeUInt32LE(fields.size, 22);
    local.writeUInt16LE(name.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(fields.flags, 8);
    central.writeUInt16LE(fields.method, 10);
    central.writeUInt32LE(fields.crc, 16);
    central.writeUInt32LE(fields.packed, 20);
    central.writeUInt32LE(fields.size, 24);
    central.writeUInt16LE(name.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, name, packed);
    directory.push(central, name);
    offset += 30 + name.length + packed.length;
  }
  const dir = Buffer.concat(directory);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(dir.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, dir, end]);
}

// The parts of a sound archive (stored or deflated, without a comment), by
// name in the archive's order.
export function unzip(archive) {
  const end = archive.length - 22;
  if (archive.readUInt32LE(end) !== 0x06054b50) throw new Error('not a zip archive without a comment');
  const parts = {};
  let p = archive.readUInt32LE(end + 16);
  for (let k = archive.readUInt16LE(end + 10); k > 0; k--) {
    const method = archive.readUInt16LE(p + 10);
    const packed = archive.readUInt32LE(p + 20);
    const nameLength = archive.readUInt16LE(p + 28);
    const local = archive.readUInt32LE(p + 42);
    const name = archive.toString('latin1', p + 46, p + 46 + nameLength);
    const start = local + 30 + archive.readUInt16LE(local + 26) + archive.readUInt16LE(local + 28);
    const data = archive.subarray(start, start + packed);
    parts[name] = method === 0 ? Buffer.from(data) : zlib.inflateRawSync(data);
    p += 46 + nameLength + archive.readUInt16LE(p + 30) + archive.readUInt16LE(p + 32);
  }
  return parts;
}
