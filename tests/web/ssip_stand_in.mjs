// A stand-in for speech-dispatcher on a unix socket, for the screen
// reader's test: it answers the SSIP lines a client sends as the service
// does and keeps what it was asked to say, so the test hears the screen
// reader. Texts come as SSML or plain; characters and keys as "(char X)",
// "(key X)".
import {rmSync} from 'node:fs';
import {createServer} from 'node:net';

const plain = (ssml) => ssml.replace(/<[^>]*>/g, ' ').replace(/&lt;/g, '<').replace(/&gt;/g, '>')
  .replace(/&quot;/g, '"').replace(/&apos;/g, '\'').replace(/&amp;/g, '&').replace(/\s+/g, ' ').trim();

export async function speechStandIn(socketPath) {
  const spoken = [];
  let nextId = 1;
  const queued = () => `225-${nextId++}\r\n225 OK MESSAGE QUEUED\r\n`;
  // The answers a client reads data from; everything else it is told is OK.
  const listed = {
    OUTPUT_MODULES: '250-stand-in\r\n250 OK MODULE LIST SENT\r\n',
    SYNTHESIS_VOICES: '249-English\ten\tnone\r\n249 OK VOICE LIST SENT\r\n',
    VOICES: '249-MALE1\r\n249 OK VOICE LIST SENT\r\n',
  };
  const sockets = new Set();
  const server = createServer((socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    let pending = '';
    let message = null;  // the lines of a text being received
    socket.on('error', () => {});
    socket.on('data', (chunk) => {
      pending += chunk.toString('utf8');
      for (let end; (end = pending.indexOf('\r\n')) >= 0;) {
        const line = pending.slice(0, end);
        pending = pending.slice(end + 2);
        if (message !== null) {
          if (line !== '.') {
            // A line that begins with a dot has it doubled.
            message.push(line.startsWith('..') ? line.slice(1) : line);
            continue;
          }
          const text = plain(message.join('\n'));
          if (text !== '') spoken.push(text);
          message = null;
          socket.write(queued());
          continue;
        }
        const [command = '', what = '', ...rest] = line.split(' ');
        switch (command.toUpperCase()) {
          case 'SPEAK':
            message = [];
            socket.write('230 OK RECEIVING DATA\r\n');
            break;
          case 'CHAR':
          case 'KEY':
            spoken.push(`(${command.toLowerCase()} ${[what, ...rest].join(' ')})`);
            socket.write(queued());
            break;
          case 'SOUND_ICON':
            socket.write(queued());
            break;
          case 'GET':
            socket.write(`251-${what.toUpperCase() === 'LANGUAGE' ? 'en' : '0'}\r\n251 OK GET RETURNED\r\n`);
            break;
          case 'LIST':
            socket.write(listed[what.toUpperCase()] ?? '200 OK\r\n');
            break;
          case 'HISTORY':
            socket.write('240-1\r\n240 OK CLIENT ID SENT\r\n');
            break;
          case 'CANCEL':
          case 'STOP':
            socket.write('210 OK CANCELED\r\n');
            break;
          case 'QUIT':
            socket.end('231 HAPPY HACKING\r\n');
            break;
          default:
            socket.write('200 OK\r\n');
        }
      }
    });
  });
  rmSync(socketPath, {force: true});
  await new Promise((done) => server.listen(socketPath, done));
  return {
    spoken,
    close: () => new Promise((done) => {
      server.close(done);
      for (const socket of sockets) socket.destroy();
    }),
  };
}
