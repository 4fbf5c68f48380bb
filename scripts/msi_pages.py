#!/usr/bin/env python3
"""Gives the MSI that wixl built the pages a person installing it expects:
welcome, licence (to accept), install folder, progress, finished; and the
boxes Windows Installer asks for (cancel, error, interrupted, failed).
wixl has no dialogs of its own, so the Windows Installer tables that hold
them are written here as IDT files and imported with msitools' msibuild.
A silent install (msiexec /qn) runs no dialog at all.

Also makes the upgrade of the same version inclusive: wixl drops
IncludeMaximum, and without it a rebuilt installer of one version would
install beside the one before.

    msi_pages.py PACKAGE.msi LICENCE.txt VERSION
"""
import os
import subprocess
import sys
import tempfile

PRODUCT = 'NV820 Zeda'
WIDTH, HEIGHT = 370, 270


def rtf(text):
    """Plain text as the RTF a ScrollableText control shows."""
    out = []
    for ch in text.replace('\r\n', '\n'):
        if ch in '\\{}':
            out.append('\\' + ch)
        elif ch == '\n':
            out.append('\\par ')
        elif ord(ch) < 128:
            out.append(ch)
        else:
            try:
                out.append("\\'%02x" % ch.encode('cp1252')[0])
            except UnicodeEncodeError:
                out.append('?')
    return r'{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0 Tahoma;}}\f0\fs16 ' + ''.join(out) + '}'


def idt_field(value):
    # IDT keeps a row on a line; the texts here hold no tab or line break.
    text = '' if value is None else str(value)
    assert '\t' not in text and '\n' not in text and '\r' not in text, text[:40]
    return text


def idt(folder, table, columns, types, keys, rows):
    path = os.path.join(folder, table + '.idt')
    with open(path, 'w', encoding='cp1252', newline='\r\n') as f:
        f.write('\t'.join(columns) + '\n')
        f.write('\t'.join(types) + '\n')
        f.write('\t'.join([table] + keys) + '\n')
        for row in rows:
            f.write('\t'.join(idt_field(v) for v in row) + '\n')
    return path


# Control attributes
VISIBLE, ENABLED, SUNKEN, TRANSPARENT, NOPREFIX = 1, 2, 4, 65536, 131072
SHOWN = VISIBLE | ENABLED
# Dialog attributes
DLG_VISIBLE, DLG_MODAL, DLG_ERROR = 1, 2, 65536


class Pages:
    def __init__(self):
        self.dialogs, self.controls, self.events, self.conditions = [], [], [], []

    def dialog(self, name, title, first, default, cancel, attributes=DLG_VISIBLE | DLG_MODAL):
        self.dialogs.append((name, 50, 50, WIDTH, HEIGHT, attributes, title, first, default, cancel))

    def control(self, dialog, name, kind, x, y, w, h, attributes, text=None, prop=None, next_control=None):
        self.controls.append((dialog, name, kind, x, y, w, h, attributes, prop, text, next_control, None))

    def event(self, dialog, control, event, argument, condition='1', order=1):
        self.events.append((dialog, control, event, argument, condition, order))

    def frame(self, dialog, title, text):
        """The parts every page shares: its title, what it is for, a line
        above the buttons."""
        self.control(dialog, 'Title', 'Text', 15, 8, 340, 15, SHOWN | TRANSPARENT | NOPREFIX,
                     '{\\TitleFont}' + title)
        if text:
            self.control(dialog, 'Description', 'Text', 15, 26, 340, 30, SHOWN | TRANSPARENT | NOPREFIX, text)
        self.control(dialog, 'TopLine', 'Line', 0, 56, WIDTH, 0, VISIBLE)
        self.control(dialog, 'BottomLine', 'Line', 0, 234, WIDTH, 0, VISIBLE)

    def buttons(self, dialog, back, next_text, first_after):
        """Back, Next (or its own text) and Cancel, in tab order after the
        page's own first control."""
        self.control(dialog, 'Back', 'PushButton', 156, 243, 56, 17, SHOWN if back else VISIBLE, '&Back',
                     next_control='Next')
        self.control(dialog, 'Next', 'PushButton', 220, 243, 56, 17, SHOWN, next_text, next_control='Cancel')
        self.control(dialog, 'Cancel', 'PushButton', 299, 243, 56, 17, SHOWN, 'Cancel',
                     next_control=first_after)
        self.event(dialog, 'Cancel', 'SpawnDialog', 'CancelDlg')
        if back:
            self.event(dialog, 'Back', 'NewDialog', back)


def build(licence_text, version):
    p = Pages()

    p.dialog('WelcomeDlg', f'{PRODUCT} Setup', 'Next', 'Next', 'Cancel')
    p.frame('WelcomeDlg', f'Welcome to {PRODUCT} {version}',
            f'{PRODUCT} configures and programs NV820 Zeda paging encoders over a serial port. '
            'Choose Next to install it on this computer.')
    p.control('WelcomeDlg', 'Body', 'Text', 15, 66, 340, 60, SHOWN | TRANSPARENT | NOPREFIX,
              'The program goes into Program Files for every user of this computer. Each user works in '
              'their own folder Documents\\NV820 Zeda, made when they first start it from the Start menu.')
    p.buttons('WelcomeDlg', None, '&Next', 'Back')
    p.event('WelcomeDlg', 'Next', 'NewDialog', 'LicenseDlg')

    p.dialog('LicenseDlg', f'{PRODUCT} Setup', 'LicenseText', 'Next', 'Cancel')
    p.frame('LicenseDlg', 'Licence', 'Please read the licence. The licences of Qt and the runtime libraries it '
            'ships with are in the program folder, under licences.')
    p.control('LicenseDlg', 'LicenseText', 'ScrollableText', 15, 62, 340, 140, SHOWN | SUNKEN,
              rtf(licence_text), next_control='Accept')
    p.control('LicenseDlg', 'Accept', 'CheckBox', 15, 210, 340, 15, SHOWN, 'I &accept the terms of the licence',
              prop='LicenseAccepted', next_control='Back')
    p.buttons('LicenseDlg', 'WelcomeDlg', '&Next', 'LicenseText')
    p.event('LicenseDlg', 'Next', 'NewDialog', 'InstallDirDlg', 'LicenseAccepted = "1"')
    p.conditions += [('LicenseDlg', 'Next', 'Disable', 'LicenseAccepted <> "1"'),
                     ('LicenseDlg', 'Next', 'Enable', 'LicenseAccepted = "1"')]

    p.dialog('InstallDirDlg', f'{PRODUCT} Setup', 'Folder', 'Next', 'Cancel')
    p.frame('InstallDirDlg', 'Install folder', f'{PRODUCT} will be installed in this folder. Type another one to '
            'install it there, then choose Install.')
    p.control('InstallDirDlg', 'FolderLabel', 'Text', 15, 70, 340, 12, SHOWN | TRANSPARENT | NOPREFIX,
              '&Folder:')
    p.control('InstallDirDlg', 'Folder', 'PathEdit', 15, 84, 340, 18, SHOWN | SUNKEN, prop='INSTALLDIR',
              next_control='Back')
    p.buttons('InstallDirDlg', 'LicenseDlg', '&Install', 'Folder')
    p.event('InstallDirDlg', 'Next', 'SetTargetPath', 'INSTALLDIR', order=1)
    p.event('InstallDirDlg', 'Next', 'EndDialog', 'Return', order=2)

    # Shown while the installation runs; not modal, so it stays up through it.
    p.dialog('ProgressDlg', f'{PRODUCT} Setup', 'Cancel', 'Cancel', 'Cancel', attributes=DLG_VISIBLE)
    p.frame('ProgressDlg', f'Installing {PRODUCT}', 'Please wait while the program is installed.')
    p.control('ProgressDlg', 'ActionText', 'Text', 15, 80, 340, 12, SHOWN | NOPREFIX)
    p.control('ProgressDlg', 'ProgressBar', 'ProgressBar', 15, 100, 340, 12, VISIBLE, 'Progress done')
    p.control('ProgressDlg', 'Cancel', 'PushButton', 299, 243, 56, 17, SHOWN, 'Cancel', next_control='Cancel')
    p.event('ProgressDlg', 'Cancel', 'SpawnDialog', 'CancelDlg')

    def finish(name, title, text, argument):
        p.dialog(name, f'{PRODUCT} Setup', 'Finish', 'Finish', 'Finish')
        p.frame(name, title, text)
        p.control(name, 'Finish', 'PushButton', 299, 243, 56, 17, SHOWN, '&Finish', next_control='Finish')
        p.event(name, 'Finish', 'EndDialog', argument)

    finish('ExitDialog', f'{PRODUCT} is installed',
           f'Start it from the Start menu entry "{PRODUCT}". Choose Finish to close this window.', 'Return')
    finish('UserExit', 'Installation stopped',
           f'{PRODUCT} was not installed: the installation was cancelled. Nothing was changed.', 'Exit')
    finish('FatalError', 'Installation failed',
           f'{PRODUCT} could not be installed because of an error. Nothing was changed.', 'Exit')

    # Cancel asks first.
    p.dialogs.append(('CancelDlg', 50, 50, 260, 85, DLG_VISIBLE | DLG_MODAL, f'{PRODUCT} Setup', 'No', 'No', 'No'))
    p.control('CancelDlg', 'Text', 'Text', 15, 15, 230, 30, SHOWN | NOPREFIX,
              f'Do you want to stop installing {PRODUCT}?')
    p.control('CancelDlg', 'Yes', 'PushButton', 72, 57, 56, 17, SHOWN, '&Yes', next_control='No')
    p.control('CancelDlg', 'No', 'PushButton', 132, 57, 56, 17, SHOWN, '&No', next_control='Yes')
    p.event('CancelDlg', 'Yes', 'EndDialog', 'Exit')
    p.event('CancelDlg', 'No', 'EndDialog', 'Return')

    # The box Windows Installer shows its errors in (the ErrorDialog
    # property): the text goes into ErrorText, each button ends the box
    # with the answer its name stands for.
    p.dialogs.append(('ErrorDlg', 50, 10, 270, 105, DLG_VISIBLE | DLG_MODAL | DLG_ERROR, f'{PRODUCT} Setup',
                      'ErrorText', None, None))
    p.control('ErrorDlg', 'ErrorText', 'Text', 15, 15, 240, 50, SHOWN | NOPREFIX, 'Information text')
    answers = [('A', 'Abort', 'ErrorAbort'), ('C', 'Cancel', 'ErrorCancel'), ('I', 'Ignore', 'ErrorIgnore'),
               ('N', 'No', 'ErrorNo'), ('O', 'OK', 'ErrorOk'), ('R', 'Retry', 'ErrorRetry'),
               ('Y', 'Yes', 'ErrorYes')]
    for index, (name, text, argument) in enumerate(answers):
        p.control('ErrorDlg', name, 'PushButton', 100, 80, 56, 17, SHOWN, text,
                  next_control=answers[(index + 1) % len(answers)][0])
        p.event('ErrorDlg', name, 'EndDialog', argument)
    return p


def run(*args):
    subprocess.run(args, check=True)


def export(package, table):
    out = subprocess.run(['msiinfo', 'export', package, table], check=True, capture_output=True)
    return out.stdout.decode('cp1252').replace('\r\n', '\n').rstrip('\n').split('\n')


def main():
    package, licence_path, version = sys.argv[1:4]
    licence = open(licence_path, encoding='utf-8', errors='replace').read()
    pages = build(licence, version)
    with tempfile.TemporaryDirectory() as folder:
        tables = [
            idt(folder, 'Dialog', ['Dialog', 'HCentering', 'VCentering', 'Width', 'Height', 'Attributes', 'Title',
                                   'Control_First', 'Control_Default', 'Control_Cancel'],
                ['s72', 'i2', 'i2', 'i2', 'i2', 'I4', 'L128', 's50', 'S50', 'S50'], ['Dialog'], pages.dialogs),
            idt(folder, 'Control', ['Dialog_', 'Control', 'Type', 'X', 'Y', 'Width', 'Height', 'Attributes',
                                    'Property', 'Text', 'Control_Next', 'Help'],
                ['s72', 's50', 's20', 'i2', 'i2', 'i2', 'i2', 'I4', 'S72', 'L0', 'S50', 'L50'],
                ['Dialog_', 'Control'], pages.controls),
            idt(folder, 'ControlEvent', ['Dialog_', 'Control_', 'Event', 'Argument', 'Condition', 'Ordering'],
                ['s72', 's50', 's50', 's255', 'S255', 'I2'],
                ['Dialog_', 'Control_', 'Event', 'Argument', 'Condition'], pages.events),
            idt(folder, 'ControlCondition', ['Dialog_', 'Control_', 'Action', 'Condition'],
                ['s72', 's50', 's50', 's255'], ['Dialog_', 'Control_', 'Action', 'Condition'], pages.conditions),
            idt(folder, 'EventMapping', ['Dialog_', 'Control_', 'Event', 'Attribute'],
                ['s72', 's50', 's50', 's50'], ['Dialog_', 'Control_', 'Event'],
                [('ProgressDlg', 'ActionText', 'ActionText', 'Text'),
                 ('ProgressDlg', 'ProgressBar', 'SetProgress', 'Progress')]),
            idt(folder, 'CheckBox', ['Property', 'Value'], ['s72', 'S64'], ['Property'], [('LicenseAccepted', '1')]),
            idt(folder, 'TextStyle', ['TextStyle', 'FaceName', 'Size', 'Color', 'StyleBits'],
                ['s72', 's32', 'i2', 'I4', 'I2'], ['TextStyle'],
                [('DefaultFont', 'Tahoma', 8, None, None), ('TitleFont', 'Tahoma', 9, None, 1)]),
        ]
        # The sequence of the pages: the welcome (not in maintenance), the
        # progress, then one of the three endings.
        sequence = export(package, 'InstallUISequence')
        sequence += ['WelcomeDlg\tNOT Installed\t1297', 'ProgressDlg\t\t1299',
                     'ExitDialog\t\t-1', 'UserExit\t\t-2', 'FatalError\t\t-3']
        path = os.path.join(folder, 'InstallUISequence.idt')
        with open(path, 'w', encoding='cp1252', newline='\r\n') as f:
            f.write('\n'.join(sequence) + '\n')
        tables.append(path)
        for table in tables:
            run('msibuild', package, '-i', table)
    run('msibuild', package, '-q',
        "INSERT INTO `Property` (`Property`, `Value`) VALUES ('DefaultUIFont', 'DefaultFont')")
    run('msibuild', package, '-q',
        "INSERT INTO `Property` (`Property`, `Value`) VALUES ('ErrorDialog', 'ErrorDlg')")
    # Attributes is part of the table's key: the row is made again. 768:
    # both bounds inclusive.
    upgrade = [row.split('\t') for row in export(package, 'Upgrade')[3:]]
    for code, low, high, language, attributes, remove, prop in upgrade:
        if prop != 'WIX_UPGRADE_DETECTED':
            continue
        run('msibuild', package, '-q',
            f"DELETE FROM `Upgrade` WHERE `ActionProperty` = '{prop}'")
        run('msibuild', package, '-q',
            "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMin`, `VersionMax`, `Attributes`, `ActionProperty`) "
            f"VALUES ('{code}', '{low}', '{high}', 768, '{prop}')")


if __name__ == '__main__':
    main()
