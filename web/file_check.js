// SPDX-License-Identifier: GPL-3.0-or-later
// Opened from the disk (a file:// address), the browser loads none of the
// page's module scripts, so its calculation never starts: the page says so,
// and how to serve it, instead of waiting. A classic script, as it is the
// kind a page opened from the disk may still load.
if (location.protocol === 'file:') {
  document.addEventListener('DOMContentLoaded', function () {
    document.getElementById('file-page').hidden = false;
    document.getElementById('progress').textContent = 'Not started: this page has to be served (see above).';
    var controls = document.querySelectorAll('#controls input, #controls button, #start button');
    for (var i = 0; i < controls.length; i++) controls[i].disabled = true;
  });
}
