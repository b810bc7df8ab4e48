#!/usr/bin/env python3
"""What run-disc.sh --test compares, in a Wine prefix:
  disc_test_tree.py installed PLAN.json OPTION PREFIX DISCS
      the option's installation against disccheck's plan of it: every
      folder, file (byte for byte with its source on its disc) and shortcut
      the plan names is there, and the game folder holds nothing else (but
      the install log); one line per difference, exit 1 when there is one
  disc_test_tree.py snapshot PREFIX
      the prefix's files and folders below drive_c (Windows' own folder
      aside) and its registry keys, one a line
  disc_test_tree.py left BEFORE AFTER
      what AFTER has that BEFORE had not, as Windows paths and registry
      keys; exit 1 when anything is left
"""
import json
import os
import re
import sys


def resolve(base, names):
    """base/names..., each name matched without regard to case where the
    exact one is missing, as Windows finds it."""
    path = base
    for name in [n for n in names if n]:
        exact = os.path.join(path, name)
        if not os.path.exists(exact) and os.path.isdir(path):
            for entry in os.listdir(path):
                if entry.lower() == name.lower():
                    exact = os.path.join(path, entry)
                    break
        path = exact
    return path


def unix_path(prefix, windows_path):
    """C:\\A\\B -> PREFIX/drive_c/A/B."""
    drive, _, rest = windows_path.partition(':')
    return resolve(os.path.join(prefix, 'drive_' + drive.lower()), rest.split('\\'))


def disc_path(discs, number, windows_path):
    """D:\\game\\0001\\a.exe on disc N -> DISCS/discN/game/0001/a.exe."""
    return resolve(os.path.join(discs, 'disc%d' % number), windows_path.partition(':')[2].split('\\'))


def same_bytes(a, b):
    with open(a, 'rb') as x, open(b, 'rb') as y:
        while True:
            p, q = x.read(1 << 20), y.read(1 << 20)
            if p != q:
                return False
            if not p:
                return True


def installed(plan_file, option, prefix, discs):
    with open(plan_file, encoding='utf-8') as f:
        plan = json.load(f)
    chosen = [o for o in plan['options'] if o['number'] == option]
    if not chosen or chosen[0].get('plan') is None:
        print('the plan has no installation of option %d' % option)
        return 1
    p = chosen[0]['plan']
    faults = []
    for folder in p['folders']:
        if not os.path.isdir(unix_path(prefix, folder)):
            faults.append('folder %s is missing' % folder)
    expected = set()
    for f in p['files']:
        path = unix_path(prefix, f['path'])
        expected.add(os.path.normcase(os.path.realpath(path)))
        source = disc_path(discs, f['disc'], f['source'])
        if not os.path.isfile(path):
            faults.append('file %s is missing' % f['path'])
        elif not os.path.isfile(source):
            faults.append('file %s: its source %s is not on disc %d' % (f['path'], f['source'], f['disc']))
        elif not same_bytes(path, source):
            faults.append('file %s differs from %s on disc %d' % (f['path'], f['source'], f['disc']))
    # The uninstaller's files, logged ("!" and the path) as the installation
    # copies them from the first disc's root, each through a temporary name
    # (the path and ".new") that takes its own.
    for line in p['log']:
        if not line.startswith('!') or line.lower().endswith('.new'):
            continue
        line = line[1:]
        path = unix_path(prefix, line)
        expected.add(os.path.normcase(os.path.realpath(path)))
        source = disc_path(discs, 1, 'D:\\' + line.rsplit('\\', 1)[1])
        if not os.path.isfile(path):
            faults.append('file %s is missing' % line)
        elif not os.path.isfile(source) or not same_bytes(path, source):
            faults.append('file %s is not the first disc\'s %s' % (line, os.path.basename(source)))
    for s in p['shortcuts']:
        if not os.path.isfile(unix_path(prefix, s['path'])):
            faults.append('shortcut %s is missing' % s['path'])
    game = [r['value'] for r in p['record'] if r['name'] == 'gamedir']
    if game:
        root = unix_path(prefix, game[0])
        for folder, _, names in os.walk(root):
            for name in names:
                path = os.path.realpath(os.path.join(folder, name))
                if os.path.normcase(path) not in expected and path != os.path.join(root, 'instlog.txt'):
                    faults.append('file %s was not planned' % windows(prefix, path))
    for fault in faults:
        print(fault)
    print('%d folders, %d files, %d shortcuts%s' % (len(p['folders']), len(p['files']), len(p['shortcuts']),
                                                     ' as planned' if not faults else ''))
    return 1 if faults else 0


def windows(prefix, path):
    relative = os.path.relpath(path, os.path.join(prefix, 'drive_c'))
    return 'C:\\' + relative.replace('/', '\\')


def snapshot(prefix):
    c = os.path.join(prefix, 'drive_c')
    for folder, folders, names in os.walk(c):
        if folder == c and 'windows' in folders:
            folders.remove('windows')
        for name in folders:
            print(windows(prefix, os.path.join(folder, name)) + '\\')
        for name in names:
            print(windows(prefix, os.path.join(folder, name)))
    for hive, root in (('user.reg', 'HKEY_CURRENT_USER'), ('system.reg', 'HKEY_LOCAL_MACHINE')):
        with open(os.path.join(prefix, hive), encoding='utf-8', errors='replace') as f:
            for line in f:
                key = re.match(r'^\[(.*)\] \d+', line)
                if key:
                    print(root + '\\' + key.group(1).replace('\\\\', '\\'))


def left(before_file, after_file):
    with open(before_file, encoding='utf-8') as f:
        before = set(f.read().splitlines())
    with open(after_file, encoding='utf-8') as f:
        after = f.read().splitlines()
    new = [entry for entry in after if entry not in before]
    for entry in new:
        print(entry)
    return 1 if new else 0


def main():
    args = sys.argv[1:]
    if len(args) == 5 and args[0] == 'installed':
        return installed(args[1], int(args[2]), args[3], args[4])
    if len(args) == 2 and args[0] == 'snapshot':
        snapshot(args[1])
        return 0
    if len(args) == 3 and args[0] == 'left':
        return left(args[1], args[2])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main())
